# Compiles the MIME package into a database of its own, as the desktop does when it is installed,
# and checks that *.orx gets the type the desktop entry declares.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/packages")
configure_file("${PACKAGE}" "${WORK}/packages/org.example.vellumar.xml" COPYONLY)
execute_process(COMMAND "${UPDATE}" "${WORK}" RESULT_VARIABLE status ERROR_VARIABLE errors)
# It notes that the folder is not one the desktop searches; anything else it says is a fault.
if(NOT status EQUAL 0 OR errors MATCHES "(Error|Warning|Unknown|Invalid|ignor)")
  message(FATAL_ERROR "update-mime-database refused the package (${status}): ${errors}")
endif()
file(READ "${WORK}/globs2" globs)
if(NOT globs MATCHES "application/x-vellumar-database:\\*\\.orx")
  message(FATAL_ERROR "*.orx is not application/x-vellumar-database:\n${globs}")
endif()
file(READ "${DESKTOP}" entry)
if(NOT entry MATCHES "\nMimeType=application/x-vellumar-database;\n" OR NOT entry MATCHES "\nExec=vellumar %f\n")
  message(FATAL_ERROR "the desktop entry does not open application/x-vellumar-database files")
endif()
