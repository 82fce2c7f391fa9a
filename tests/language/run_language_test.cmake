# Runs one language test: tolvar-run.exe with the options of the source's
# first line ("; options: -p"), or on an image made of the source ("; image:"
# and the image builder's options), then compares standard output with the
# expected file and the exit status with the one the expected output implies
# (1 when a line of it begins with "Error:", else 0). With WITHOUT_WINDOW the
# option --window is left out.
file(READ ${SOURCE} head LIMIT 400)
set(options "")
set(arguments ${SOURCE})
if(head MATCHES "^; options:([^\n]*)")
    separate_arguments(options UNIX_COMMAND "${CMAKE_MATCH_1}")
    # The headless run of a test made for the frame window.
    if(WITHOUT_WINDOW)
        list(REMOVE_ITEM options --window)
    endif()
elseif(head MATCHES "^; image:([^\n]*)")
    # The source is the image's one Load resource, built with the image
    # builder's options of that line; the runner runs the image's start-up.
    separate_arguments(image_options UNIX_COMMAND "${CMAKE_MATCH_1}")
    file(MAKE_DIRECTORY ${WORK})
    get_filename_component(name ${SOURCE} NAME_WE)
    set(image ${WORK}/${name}.RI)
    execute_process(COMMAND ${PYTHON} ${BUILDER} -o ${image} ${image_options} ${SOURCE} RESULT_VARIABLE built)
    if(NOT built EQUAL 0)
        message(FATAL_ERROR "the image could not be built")
    endif()
    set(arguments --image ${image})
    # Options of the runner for the image's run: a line "; runner: ...".
    if(head MATCHES "\n; runner:([^\n]*)")
        separate_arguments(runner_options UNIX_COMMAND "${CMAKE_MATCH_1}")
        if(WITHOUT_WINDOW)
            list(REMOVE_ITEM runner_options --window)
        endif()
        set(arguments ${runner_options} ${arguments})
    endif()
endif()

# The runner starts in a fresh folder of its own, holding the files of the
# test data that a line "; data: FILE..." of the source names.
set(run_dir ${WORK}/run)
file(REMOVE_RECURSE ${run_dir})
file(MAKE_DIRECTORY ${run_dir})
if(head MATCHES "\n; data:([^\n]*)")
    separate_arguments(data_files UNIX_COMMAND "${CMAKE_MATCH_1}")
    foreach(data_file ${data_files})
        get_filename_component(data_name ${data_file} NAME)
        file(COPY_FILE ${DATA}/${data_file} ${run_dir}/${data_name})
    endforeach()
endif()
# And the test movies the build made that a line "; movies: FILE..." names.
if(head MATCHES "\n; movies:([^\n]*)")
    separate_arguments(movie_files UNIX_COMMAND "${CMAKE_MATCH_1}")
    foreach(movie_file ${movie_files})
        file(COPY_FILE ${MOVIES}/${movie_file} ${run_dir}/${movie_file})
    endforeach()
endif()

execute_process(COMMAND ${EMULATOR} ${RUNNER} ${options} ${arguments}
                WORKING_DIRECTORY ${run_dir}
                OUTPUT_VARIABLE output
                ERROR_VARIABLE errors
                RESULT_VARIABLE status)

if(NOT EXISTS ${EXPECTED})
    message(FATAL_ERROR "no expected output ${EXPECTED}; the output was:\n${output}")
endif()
file(READ ${EXPECTED} expected)
set(expected_status 0)
if(expected MATCHES "(^|\n)Error:")
    set(expected_status 1)
endif()

if(NOT output STREQUAL expected)
    message(FATAL_ERROR "output differs from ${EXPECTED}\n--- expected\n${expected}--- actual\n${output}--- errors\n${errors}")
endif()
if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "exit status ${status}, expected ${expected_status}\n${errors}")
endif()
