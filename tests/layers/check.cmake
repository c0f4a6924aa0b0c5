# Builds each case of the layers' check and says whether the build did what the layering asks:
#   cmake -DBUILD=DIR -DCOUNT=N -P check.cmake TARGET:HEADER:refused|built ...
# A refused case must fail to compile because its header is not to be found from its folder (not
# for any other reason); a built case must compile.
set(failures "")
set(checked 0)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE 0 ${last})
    set(case "${CMAKE_ARGV${index}}")
    if(NOT case MATCHES "^([A-Za-z_0-9]+):([A-Za-z/.]+):(refused|built)$")
        continue() # the script's own arguments
    endif()
    set(target ${CMAKE_MATCH_1})
    set(header ${CMAKE_MATCH_2})
    set(expected ${CMAKE_MATCH_3})
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${target}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(FIND "${output}" "${header}: No such file or directory" notFound)
    if(expected STREQUAL "refused" AND (result EQUAL 0 OR notFound EQUAL -1))
        string(APPEND failures "${target} including ${header} was not refused for want of the header:\n${output}\n")
    elseif(expected STREQUAL "built" AND NOT result EQUAL 0)
        string(APPEND failures "${target} including ${header} did not build:\n${output}\n")
    else()
        message(STATUS "${target}: ${header} ${expected}")
    endif()
    math(EXPR checked "${checked} + 1")
endforeach()
if(NOT checked EQUAL COUNT)
    message(FATAL_ERROR "${checked} cases checked of ${COUNT}")
endif()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
