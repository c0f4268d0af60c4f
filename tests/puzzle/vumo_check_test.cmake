# End-to-end run of vumo-check on the fixture files: exit codes, counts and problem lines.
# Called as: cmake -DVUMO_CHECK=<tool> -DFIXTURES=<dir> -P vumo_check_test.cmake


function(fail what)
    message(SEND_ERROR "${what}")
endfunction()

# Runs the tool in the fixture folder (so the default seiten.dat is found).
function(run_check out_rc out_lines)
    execute_process(COMMAND ${VUMO_CHECK} ${ARGN}
                    WORKING_DIRECTORY ${FIXTURES}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX MATCHALL "[^\n]+" lines "${out}")
    set(${out_rc} "${rc}" PARENT_SCOPE)
    set(${out_lines} "${lines}" PARENT_SCOPE)
endfunction()

function(expect_eq actual expected what)
    if(NOT "${actual}" STREQUAL "${expected}")
        fail("${what}: got '${actual}', expected '${expected}'")
    endif()
endfunction()

# Each problem of json as "line:severity", in order.
function(problem_summary json out)
    set(result "")
    string(JSON count LENGTH "${json}" problems)
    if(count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(n RANGE ${last})
            string(JSON line GET "${json}" problems ${n} line)
            string(JSON severity GET "${json}" problems ${n} severity)
            list(APPEND result "${line}:${severity}")
        endforeach()
    endif()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Each "N text" of ARGN: problem N of json says text.
function(expect_messages json what)
    foreach(pair ${ARGN})
        string(REGEX MATCH "^([0-9]+) (.*)$" _ "${pair}")
        string(JSON message GET "${json}" problems ${CMAKE_MATCH_1} message)
        string(FIND "${message}" "${CMAKE_MATCH_2}" at)
        if(at LESS 0)
            fail("${what} problem ${CMAKE_MATCH_1}: '${message}' does not say '${CMAKE_MATCH_2}'")
        endif()
    endforeach()
endfunction()

# A good scene: exit 0 and the loader's counts.
run_check(rc lines good.vum)
expect_eq("${rc}" 0 "good.vum exit status")
list(LENGTH lines n)
expect_eq("${n}" 1 "good.vum report lines")
list(GET lines 0 good)
foreach(pair "scene=good.vum" "gridSize=4" "templates=2" "groundStones=1" "groundTriangles=24"
        "pieceTriangles=36" "visibleGroundTriangles=20")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 key)
    list(GET pair 1 value)
    string(JSON actual GET "${good}" ${key})
    expect_eq("${actual}" "${value}" "good.vum ${key}")
endforeach()
string(JSON pieces LENGTH "${good}" pieces)
expect_eq("${pieces}" 2 "good.vum pieces")
foreach(pair "0 name=B" "0 cubes=2" "0 triangles=24" "1 name=A" "1 cubes=1" "1 triangles=12")
    string(REGEX MATCH "^([0-9]) ([a-z]+)=(.*)$" _ "${pair}")
    string(JSON actual GET "${good}" pieces ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    expect_eq("${actual}" "${CMAKE_MATCH_3}" "good.vum piece ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
endforeach()
problem_summary("${good}" summary)
expect_eq("${summary}" "" "good.vum problems")

# A bad integer, an unknown template and a ground cube outside the grid, each on its line.
run_check(rc lines bad.vum)
expect_eq("${rc}" 1 "bad.vum exit status")
list(GET lines 0 bad)
problem_summary("${bad}" summary)
expect_eq("${summary}" "5:error;6:error;7:error" "bad.vum problems")
string(JSON message GET "${bad}" problems 0 message)
expect_eq("${message}" "'nope' is not a valid integer value" "bad.vum line 5 message")
string(JSON message GET "${bad}" problems 1 message)
expect_eq("${message}" "List index out of bounds (-1)" "bad.vum line 6 message")
string(JSON message GET "${bad}" problems 2 message)
if(NOT message MATCHES "bad.vum.*'Base'.*\\(7, 1, 1\\)")
    fail("bad.vum line 7 message names no file, stone or indices: ${message}")
endif()
string(JSON file GET "${bad}" problems 2 file)
expect_eq("${file}" "bad.vum" "bad.vum problem file")

# Several scenes, one line each; warnings alone make the exit status 1.
run_check(rc lines --faces seiten.dat good.vum warn.vum keyword.vum lf.vum missing.vum .)
expect_eq("${rc}" 1 "several scenes exit status")
list(LENGTH lines n)
expect_eq("${n}" 6 "several scenes report lines")
list(GET lines 1 warn)
problem_summary("${warn}" summary)
expect_eq("${summary}" "4:warning;7:warning;7:warning" "warn.vum problems (border, shared cell, slot 3)")
list(GET lines 2 keyword)
problem_summary("${keyword}" summary)
expect_eq("${summary}" "3:error" "keyword.vum problems")
list(GET lines 3 lf)
problem_summary("${lf}" summary)
expect_eq("${summary}" "1:warning;1:error" "lf.vum problems")
foreach(index 3 4 5)
    list(GET lines ${index} unloadable)
    string(JSON gridSize ERROR_VARIABLE absent GET "${unloadable}" gridSize)
    if(NOT absent)
        fail("counts reported for a scene that could not be loaded: ${unloadable}")
    endif()
endforeach()
list(GET lines 4 missing)
problem_summary("${missing}" summary)
expect_eq("${summary}" "0:error" "missing.vum problems")

# Names with quotes, backslashes, tabs and Latin-1 bytes still give valid JSON.
run_check(rc lines escape.vum)
expect_eq("${rc}" 0 "escape.vum exit status")
list(GET lines 0 escape)
string(JSON name ERROR_VARIABLE bad_json GET "${escape}" pieces 0 name)
if(bad_json)
    fail("escape.vum: invalid JSON: ${escape}")
endif()
string(ASCII 9 tab)
expect_eq("${name}" "Latin-1 è${tab}" "escape.vum Latin-1 name")
string(JSON name GET "${escape}" pieces 1 name)
expect_eq("${name}" "Pièce \"1\"\\" "escape.vum UTF-8 name")

# An unreadable face library: every scene says why, without counts.
run_check(rc lines --faces missing.dat good.vum)
expect_eq("${rc}" 1 "missing face library exit status")
list(GET lines 0 nofaces)
string(JSON file GET "${nofaces}" problems 0 file)
expect_eq("${file}" "missing.dat" "missing face library problem file")

# The solution block: each fault a warning on its line; a block that cannot be read is one too.
run_check(rc lines faults.vum unreadable.vum solved.vum)
expect_eq("${rc}" 1 "solution faults exit status")
list(GET lines 0 faults)
problem_summary("${faults}" summary)
expect_eq("${summary}"
          "12:warning;13:warning;13:warning;14:warning;16:warning;17:warning;20:warning"
          "faults.vum problems (count, name, size, outside, shape, ground, shared cell)")
expect_messages("${faults}" faults.vum "0 the file has 2" "1 named 'A'"
                "2 2 cells for a piece of 1 cubes" "3 outside the inner cells"
                "4 not the piece's shape" "5 ground stone 'Base'" "6 also a cell of 'B' on line 18")
list(GET lines 1 unreadable)
problem_summary("${unreadable}" summary)
expect_eq("${summary}" "14:warning" "unreadable.vum problems")
list(GET lines 2 solved)
problem_summary("${solved}" summary)
expect_eq("${summary}" "" "solved.vum problems")
# Without --solve the report has no solution member, as before the block existed.
string(JSON solution ERROR_VARIABLE absent GET "${solved}" solution)
if(NOT absent)
    fail("a solution reported without --solve: ${solved}")
endif()

# What the game passes over in a block it reads, each a warning on its line: a cell line with a
# fourth field, one ending in a comma, a second block.
run_check(rc lines passover.vum)
expect_eq("${rc}" 1 "passover.vum exit status")
list(GET lines 0 passover)
problem_summary("${passover}" summary)
expect_eq("${summary}" "14:warning;16:warning;18:warning" "passover.vum problems")
expect_messages("${passover}" passover.vum "0 more than three fields" "1 ends in a comma"
                "2 a second solution block")

# Of one kind of problem 20 are listed and one more counts the rest: 25 cells outside the inner
# cells give 20 of them and "... and 5 more like this", after the entry's count.
run_check(rc lines outside.vum)
list(GET lines 0 outside)
string(JSON count LENGTH "${outside}" problems)
expect_eq("${count}" 22 "outside.vum problems listed")
string(JSON line GET "${outside}" problems 21 line)
expect_eq("${line}" 28 "outside.vum summary line")
string(JSON message GET "${outside}" problems 21 message)
expect_eq("${message}" "... and 5 more like this, not listed: solution cells outside the inner cells"
          "outside.vum summary")

# A piece without a cube and a piece far outside the grid are warned of on their lines, and
# --solve and --script refuse the scene as no puzzle, saying why, though its block is valid.
run_check(rc lines --solve nopuzzle.vum)
expect_eq("${rc}" 1 "nopuzzle.vum exit status")
list(GET lines 0 nopuzzle)
problem_summary("${nopuzzle}" summary)
expect_eq("${summary}" "0:warning;6:warning;8:warning" "nopuzzle.vum problems")
string(JSON type TYPE "${nopuzzle}" solution)
expect_eq("${type}" NULL "nopuzzle.vum solution")
string(JSON message GET "${nopuzzle}" problems 0 message)
expect_eq("${message}"
          "no solution worked out: piece 'Fern' has a cube at (30000, 2, 2), outside the grid's indices 0 to 4"
          "nopuzzle.vum refusal")
run_check(rc lines --script nopuzzle.vum)
expect_eq("${rc}" 1 "--script nopuzzle.vum exit status")
expect_eq("${lines}" "" "--script nopuzzle.vum output")

# A puzzle without a piece is never solved: a warning on its block, and nothing to solve.
run_check(rc lines --solve nopieces.vum)
expect_eq("${rc}" 1 "nopieces.vum exit status")
list(GET lines 0 nopieces)
problem_summary("${nopieces}" summary)
expect_eq("${summary}" "6:warning" "nopieces.vum problems")
expect_messages("${nopieces}" nopieces.vum "0 no piece: the puzzle is never solved")
string(JSON type TYPE "${nopieces}" solution)
expect_eq("${type}" NULL "nopieces.vum solution")

# --solve: the keys for a valid block (Space a blank), null for a faulty block and for a scene
# without one, which is no fault.
run_check(rc lines --solve solved.vum good.vum)
expect_eq("${rc}" 0 "--solve exit status")
list(GET lines 0 solved)
string(JSON keys GET "${solved}" solution keys)
string(JSON count GET "${solved}" solution keyCount)
# B lies along x and belongs along y: turn "1", slide "f", set; then A needs the turn undone.
expect_eq("${keys}" "1f 9 " "solved.vum keys")
expect_eq("${count}" 5 "solved.vum keyCount")
list(GET lines 1 good)
string(JSON type TYPE "${good}" solution)
expect_eq("${type}" NULL "good.vum solution")
run_check(rc lines --solve faults.vum)
expect_eq("${rc}" 1 "--solve faulty block exit status")
list(GET lines 0 faults)
string(JSON type TYPE "${faults}" solution)
expect_eq("${type}" NULL "faults.vum solution")

# --count: the distinct packings of the block's region. Two identical dominoes fill the 2x2 square
# in two ways (side by side along i, or along k); a swap of the two is the same packing. In
# solved.vum the single cube can only take the cell the domino leaves apart: one packing.
run_check(rc lines --count square.vum solved.vum good.vum)
expect_eq("${rc}" 0 "--count exit status")
list(GET lines 0 square)
string(JSON count GET "${square}" packings)
expect_eq("${count}" 2 "square.vum packings")
string(JSON capped ERROR_VARIABLE none GET "${square}" packingsCapped)
if(NOT none)
    fail("square.vum: capped below the cap: ${square}")
endif()
# Up to the square's 16 symmetries (its turns and mirror images; dominoes are their own mirror
# images) the two packings are one: a quarter turn carries one into the other.
string(JSON distinct GET "${square}" packingsDistinct)
string(JSON order GET "${square}" symmetryOrder)
expect_eq("${distinct}:${order}" "1:16" "square.vum packings up to symmetry")
list(GET lines 1 solved)
string(JSON count GET "${solved}" packings)
expect_eq("${count}" 1 "solved.vum packings")
string(JSON distinct GET "${solved}" packingsDistinct)
expect_eq("${distinct}" 1 "solved.vum packingsDistinct")
list(GET lines 2 good)
string(JSON count ERROR_VARIABLE none GET "${good}" packings)
if(NOT none)
    fail("good.vum has no block, yet packings were counted: ${good}")
endif()
run_check(rc lines --count-cap 1 square.vum)
list(GET lines 0 square)
string(JSON count GET "${square}" packings)
string(JSON capped GET "${square}" packingsCapped)
expect_eq("${count}:${capped}" "1:ON" "square.vum with --count-cap 1")
foreach(args "--count-cap;0;square.vum" "--count-cap;x;square.vum" "--count-cap")
    run_check(rc lines ${args})
    expect_eq("${rc}" 2 "usage '${args}' exit status")
endforeach()
# --count-seconds bounds the count (and asks for one); a bad value says which option and why.
run_check(rc lines --count-seconds 1 square.vum)
expect_eq("${rc}" 0 "--count-seconds 1 exit status")
list(GET lines 0 square)
string(JSON count GET "${square}" packings)
expect_eq("${count}" 2 "square.vum with --count-seconds 1")
run_check(rc lines --count --count-seconds=3600 square.vum)
expect_eq("${rc}" 0 "--count-seconds=3600 exit status")
foreach(value "0" "3601" "x" "-1" "1.5" "")
    execute_process(COMMAND ${VUMO_CHECK} --count-seconds=${value} square.vum
                    WORKING_DIRECTORY ${FIXTURES}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    expect_eq("${rc}" 2 "--count-seconds=${value} exit status")
    if(NOT err MATCHES "--count-seconds needs a number from 1 to 3600, not '${value}'")
        fail("--count-seconds=${value}: the message does not say why: ${err}")
    endif()
endforeach()
run_check(rc lines --count-seconds)
expect_eq("${rc}" 2 "--count-seconds without a value exit status")
# A count that cannot finish in time: 32 identical dominoes fill a 4x4x4 block in billions of
# ways. After a second it stops with a warning that says how far it got, and the scene counts as
# one with a problem (exit 1); the packings found so far are reported.
run_check(rc lines --count-cap 1000000000 --count-seconds 1 dominoes.vum)
expect_eq("${rc}" 1 "a count cut short: exit status")
list(GET lines 0 dominoes)
string(JSON message GET "${dominoes}" problems 0 message)
if(NOT message MATCHES "^counting stopped after 1 s \\(([0-9]+) placements tried\\): at least ([0-9]+) packings, ([0-9]+) up to symmetry$")
    fail("dominoes.vum: the warning does not say how far the count got: ${message}")
endif()
set(tried ${CMAKE_MATCH_1})
set(atLeast ${CMAKE_MATCH_2})
string(JSON count GET "${dominoes}" packings)
string(JSON severity GET "${dominoes}" problems 0 severity)
expect_eq("${count}:${severity}" "${atLeast}:warning" "dominoes.vum: the packings found so far")
if(tried LESS 1 OR count LESS 1 OR count GREATER_EQUAL 1000000000)
    fail("dominoes.vum: a second of counting got nowhere or ran to the cap: ${message}")
endif()

# --script: past the intro, one key a line with the ticks that settle it, then stats.
run_check(rc lines --script solved.vum)
expect_eq("${rc}" 0 "--script exit status")
expect_eq("${lines}"
          "key esc;key 1;tick 13;key f;tick 12;key space;key 9;tick 13;key space;stats"
          "solved.vum script")
run_check(rc lines --script good.vum)
expect_eq("${rc}" 1 "--script without a block exit status")
expect_eq("${lines}" "" "--script without a block output")

# Run from a folder without a seiten.dat, the one beside the scene is used.
execute_process(COMMAND ${VUMO_CHECK} fixtures/good.vum
                WORKING_DIRECTORY ${FIXTURES}/..
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_eq("${rc}" 0 "face library beside the scene: exit status (${out}${err})")
string(JSON gridSize ERROR_VARIABLE absent GET "${out}" gridSize)
if(absent)
    fail("face library beside the scene: not loaded: ${out}")
endif()

# Bad usage.
foreach(args "" "--faces" "--bogus;good.vum" "--script;good.vum;solved.vum")
    run_check(rc lines ${args})
    expect_eq("${rc}" 2 "usage '${args}' exit status")
endforeach()
