# Warnings are applied per target (PRIVATE) so third-party code we compile keeps its own flags.
function(vellumar_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(VELLUMAR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
