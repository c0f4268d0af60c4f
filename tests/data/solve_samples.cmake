# Every puzzle of the campaign solves: vumo-check --solve finds its keys, and the game, run
# headless on the --script output, ends with the puzzle solved in as many keys as its par, and
# keeps the solve in its progress file. From the fourth puzzle on, vumo-check --count finds
# exactly one packing of its cavity.
# Called as: cmake -DVUMO_CHECK=<tool> -DVUMO=<game> -DDATA=<dir> -DOUT=<dir> -P solve_samples.cmake
file(GLOB scenes RELATIVE ${DATA} ${DATA}/*.vum)
file(MAKE_DIRECTORY ${OUT})
foreach(scene ${scenes})
    execute_process(COMMAND ${VUMO_CHECK} --solve --count ${scene} WORKING_DIRECTORY ${DATA}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE report)
    string(JSON type TYPE "${report}" solution)
    if(NOT rc EQUAL 0 OR NOT type STREQUAL "OBJECT")
        message(SEND_ERROR "${scene}: no solution (exit ${rc}): ${report}")
        continue()
    endif()
    string(JSON packings GET "${report}" packings)
    if(NOT scene MATCHES "^scene00[1-3][.]vum$" AND NOT packings EQUAL 1)
        message(SEND_ERROR "${scene}: ${packings} packings, not one")
    endif()
    execute_process(COMMAND ${VUMO_CHECK} --script ${scene} WORKING_DIRECTORY ${DATA}
                    RESULT_VARIABLE rc OUTPUT_FILE ${OUT}/${scene}.txt)
    if(NOT rc EQUAL 0)
        message(SEND_ERROR "${scene}: --script failed (exit ${rc})")
        continue()
    endif()
    string(JSON keys GET "${report}" solution keyCount)
    set(progress ${OUT}/${scene}.progress)
    file(REMOVE ${progress})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env VUMO_SCRIPT=${OUT}/${scene}.txt
                            VUMO_PROGRESS=${progress} ${VUMO} ${scene}
                    WORKING_DIRECTORY ${DATA}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX MATCH "stats [^\n]*" stats "${out}")
    if(NOT rc EQUAL 0 OR NOT stats MATCHES " solved=1 keys=${keys} par=${keys} hints=0$")
        message(SEND_ERROR "${scene}: the game did not solve it in ${keys} keys (exit ${rc}): "
                           "${stats} ${err}")
    endif()
    if(EXISTS ${progress})
        file(READ ${progress} kept)
    else()
        set(kept "")
    endif()
    if(NOT kept MATCHES "\n[0-9a-f]+ ${keys} 0 ${scene}\n")
        message(SEND_ERROR "${scene}: the solve is not kept: '${kept}'")
    endif()
endforeach()
