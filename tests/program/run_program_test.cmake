# Runs tolvar.exe on an image built for the test, as a user would: the
# program copied into a fresh folder under the image's name, the image
# beside it. Alerts are logged (TOLVAR_ALERT_LOG) instead of shown.
#
#   -DPROGRAM=tolvar.exe -DEXEC=wine-exec.sh -DPYTHON=python3 -DBUILDER=build_image.py
#   -DWORK=folder -DNAME=test -DIMAGE_ARGS="args;..." (none: no image at all)
#   -DEXPECT_CODE=n -DEXPECT_ALERTS=file (the expected log, lines id|^0|^1|^2|^3)
#   -DMOVIE_ENGINE=on|off (TOLVAR_MOVIE_ENGINE)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY_FILE ${PROGRAM} ${WORK}/${NAME}.exe)
if(DEFINED IMAGE_ARGS)
    execute_process(COMMAND ${PYTHON} ${BUILDER} -o ${WORK}/${NAME}.RI ${IMAGE_ARGS}
                    WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE built)
    if(NOT built EQUAL 0)
        message(FATAL_ERROR "the image could not be built")
    endif()
endif()
set(ENV{TOLVAR_ALERT_LOG} ${WORK}/alerts.log)
if(DEFINED MOVIE_ENGINE)
    set(ENV{TOLVAR_MOVIE_ENGINE} ${MOVIE_ENGINE})
endif()
execute_process(COMMAND ${EXEC} ${WORK}/${NAME}.exe RESULT_VARIABLE code TIMEOUT 60)
if(NOT code EQUAL ${EXPECT_CODE})
    message(FATAL_ERROR "exit code ${code}, expected ${EXPECT_CODE}")
endif()
set(log "")
if(EXISTS ${WORK}/alerts.log)
    file(READ ${WORK}/alerts.log log)
endif()
# Paths in the log are Windows paths of the work folder.
string(REPLACE "/" "\\" windows_work "Z:${WORK}")
string(REPLACE "${windows_work}" "WORK" log "${log}")
file(READ ${EXPECT_ALERTS} expected)
if(NOT log STREQUAL expected)
    message(FATAL_ERROR "alerts:\n${log}\nexpected:\n${expected}")
endif()
