# tolvar_delay_import(NAME LIBRARY OPTIONS): makes (at configure time, once)
# a delay-load import library for the system DLL NAME from the toolchain's
# import library libNAME.a; sets LIBRARY to its path and OPTIONS to the link
# option that keeps its thunks. Every function the import library names (its
# __imp_ symbols) is listed in a module definition, imported by its
# undecorated name as the system's DLLs export it; dlltool makes the
# library, whose thunks load the DLL on the first call of any of its
# functions (through __delayLoadHelper2 of the C run-time) rather than when
# the program starts. Linked before the ordinary import library, it takes
# the program's calls.
#
# The linker drops the code of an import member whose function is called
# only through its __imp_ pointer, as dllimport declarations call it, and a
# delay-load pointer starts out aimed at that code: a response file names
# every thunk as undefined, which keeps them all.
function(tolvar_delay_import name library options)
    set(output ${CMAKE_BINARY_DIR}/delayed/lib${name}_delayed.a)
    set(keep ${CMAKE_BINARY_DIR}/delayed/${name}_thunks.rsp)
    set(${library} ${output} PARENT_SCOPE)
    set(${options} "-Wl,@${keep}" PARENT_SCOPE)
    if(EXISTS ${output} AND EXISTS ${keep})
        return()
    endif()
    find_library(import_library_${name} ${name} REQUIRED)
    execute_process(COMMAND ${CMAKE_NM} ${import_library_${name}} OUTPUT_VARIABLE symbols
                    RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot read ${import_library_${name}}")
    endif()
    string(REGEX MATCHALL "[0-9a-fA-F]+ I __imp__[^\n]+" imports "${symbols}")
    set(names "")
    foreach(line ${imports})
        string(REGEX REPLACE ".* I __imp__" "" function_name "${line}")
        list(APPEND names "${function_name}")
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(SORT names)
    if(NOT names)
        message(FATAL_ERROR "no functions in ${import_library_${name}}")
    endif()
    list(JOIN names "\n" exports)
    list(TRANSFORM names PREPEND "--undefined=_" OUTPUT_VARIABLE undefined)
    list(JOIN undefined "\n" thunks)
    file(WRITE ${keep} "${thunks}\n")
    set(definition ${CMAKE_BINARY_DIR}/delayed/${name}.def)
    file(WRITE ${definition} "LIBRARY ${name}.dll\nEXPORTS\n${exports}\n")
    execute_process(COMMAND ${CMAKE_DLLTOOL} --kill-at --input-def ${definition} --dllname ${name}.dll
                            --output-delaylib ${output}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dlltool failed on ${definition}")
    endif()
endfunction()
