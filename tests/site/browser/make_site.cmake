# Makes the default site in SITE with the built program and generates both pages, the way
# a user's script would: veltor --new-site, then veltor --generate for each kind.
file(REMOVE_RECURSE ${SITE})
foreach(step "--new-site;${SITE}"
             "--generate;catalogue;--site;${SITE}"
             "--generate;advertising;--name;reklama;--site;${SITE}")
  execute_process(COMMAND ${VELTOR} ${step} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "veltor ${step} failed (${rc}): ${err}")
  endif()
endforeach()
