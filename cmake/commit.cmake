# Writes OUTPUT, a header defining XML2GDT_COMMIT as the short hash of the
# commit checked out in SOURCE ("" outside git or without GIT), only when
# it differs from what OUTPUT holds, so that nothing is rebuilt for nothing.
#
#   cmake -DGIT=<git> -DSOURCE=<source folder> -DOUTPUT=<header> -P commit.cmake
set(commit "")
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE} rev-parse --short HEAD
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT commit MATCHES "^[0-9a-f]+$")
    set(commit "")
  endif()
endif()
set(text "// Written by cmake/commit.cmake at each build.\n#define XML2GDT_COMMIT \"${commit}\"\n")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
