# Runs the layers' include check over a fixture of two libraries, `lower` and `upper` (which
# declares lower), a program `tool` that links lower, and a test helper under tests/.
# Run as: cmake -DGD_CHECK_SCRIPT=<CheckLayers.cmake> -DGD_WORK=<scratch folder> -P this
cmake_minimum_required(VERSION 3.25)

set(failures 0)

# Writes the fixture tree, with `lower_include` as the one include of lower/a.cpp, and its record.
function(write_fixture lower_include tool_include)
  file(REMOVE_RECURSE ${GD_WORK})
  file(WRITE ${GD_WORK}/lower/a.h "#pragma once\n")
  file(WRITE ${GD_WORK}/lower/a.cpp "#include \"lower/a.h\"\n#include <string>\n${lower_include}\n")
  file(WRITE ${GD_WORK}/upper/b.h "#pragma once\n#include <lower/a.h>\n")
  file(WRITE ${GD_WORK}/upper/b.cpp "#include \"b.h\"\n#include \"lower/a.h\"\n")
  file(WRITE ${GD_WORK}/upper/detail/c.h "#pragma once\n")
  file(WRITE ${GD_WORK}/tests/t.h "#pragma once\n")
  file(WRITE ${GD_WORK}/tool/main.cpp "#include \"tests/t.h\"\n#include \"lower/a.h\"\n${tool_include}\n")
  file(CREATE_LINK ../upper/b.h ${GD_WORK}/lower/link.h SYMBOLIC)
  file(WRITE ${GD_WORK}/gd_layers.cmake
       "set(GD_SOURCE_DIR \"${GD_WORK}\")\n"
       "set(GD_UNITS \"lower;upper;tool\")\nset(GD_LIBRARIES \"lower;upper\")\n"
       "set(GD_UNIT_lower_KIND library)\nset(GD_UNIT_lower_FILES \"lower/*.h;lower/*.cpp\")\n"
       "set(GD_UNIT_lower_DEPENDS \"\")\n"
       "set(GD_UNIT_upper_KIND library)\nset(GD_UNIT_upper_FILES \"upper/*.h;upper/*.cpp\")\n"
       "set(GD_UNIT_upper_DEPENDS \"lower\")\n"
       "set(GD_UNIT_tool_KIND program)\nset(GD_UNIT_tool_FILES \"tool/main.cpp\")\n"
       "set(GD_UNIT_tool_DEPENDS \"lower\")\n")
endfunction()

# Runs the check; `expect` is PASS, or the text its report must hold.
function(expect_check lower_include tool_include expect)
  write_fixture("${lower_include}" "${tool_include}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DGD_LAYERS=${GD_WORK}/gd_layers.cmake -DGD_CHECK=includes
                          -P ${GD_CHECK_SCRIPT}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(case "'${lower_include}${tool_include}'")
  if(expect STREQUAL "PASS")
    if(NOT result EQUAL 0)
      message("FAIL ${case}: the check refused a clean tree:\n${output}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(result EQUAL 0)
    message("FAIL ${case}: the check passed a bad include")
    math(EXPR failures "${failures} + 1")
  else()
    string(FIND "${output}" "${expect}" at)
    if(at EQUAL -1)
      message("FAIL ${case}: the report lacks '${expect}':\n${output}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

set(upper_from_lower "lower/a.cpp:3: ")
set(undeclared "is a header of upper; lower does not declare upper")
expect_check("" "" PASS)
expect_check("#include \"upper/b.h\"" "" "${upper_from_lower}\"upper/b.h\": it ${undeclared}")
expect_check("#include <upper/b.h>" "" "${upper_from_lower}<upper/b.h>: it ${undeclared}")
expect_check("#include \"../upper/b.h\"" "" "${undeclared}")
expect_check("#include \"./upper/b.h\"" "" "${undeclared}")
expect_check("#include \"lower/../upper/b.h\"" "" "${undeclared}")
expect_check("  #  include \"upper/detail/c.h\"" "" "${undeclared}")
expect_check("#include \"link.h\"" "" "${undeclared}")
expect_check("#include \"tests/t.h\"" "" "it is a file no library owns (a test's, a benchmark's); a library includes none")
expect_check("" "#include <upper/b.h>" "tool/main.cpp:3: <upper/b.h>: it is a header of upper; tool does not link upper")

file(REMOVE_RECURSE ${GD_WORK})
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} cases of the include check went wrong")
endif()
