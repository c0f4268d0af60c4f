# Every sample puzzle solves: vumo-check --solve finds its keys, and the game, run headless on the
# --script output, ends with the puzzle solved.
# Called as: cmake -DVUMO_CHECK=<tool> -DVUMO=<game> -DDATA=<dir> -DOUT=<dir> -P solve_samples.cmake
file(GLOB scenes RELATIVE ${DATA} ${DATA}/*.vum)
file(MAKE_DIRECTORY ${OUT})
foreach(scene ${scenes})
    execute_process(COMMAND ${VUMO_CHECK} --solve ${scene} WORKING_DIRECTORY ${DATA}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE report)
    string(JSON type TYPE "${report}" solution)
    if(NOT rc EQUAL 0 OR NOT type STREQUAL "OBJECT")
        message(SEND_ERROR "${scene}: no solution (exit ${rc}): ${report}")
        continue()
    endif()
    execute_process(COMMAND ${VUMO_CHECK} --script ${scene} WORKING_DIRECTORY ${DATA}
                    RESULT_VARIABLE rc OUTPUT_FILE ${OUT}/${scene}.txt)
    if(NOT rc EQUAL 0)
        message(SEND_ERROR "${scene}: --script failed (exit ${rc})")
        continue()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env VUMO_SCRIPT=${OUT}/${scene}.txt ${VUMO} ${scene}
                    WORKING_DIRECTORY ${DATA}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX MATCH "stats [^\n]*" stats "${out}")
    if(NOT rc EQUAL 0 OR NOT stats MATCHES " solved=1$")
        message(SEND_ERROR "${scene}: the game did not solve it (exit ${rc}): ${stats} ${err}")
    endif()
endforeach()
