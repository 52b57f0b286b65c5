# Runs the include-direction check on a small tree with known upward
# includes and known permitted ones, and passes only when the check fails
# naming exactly the upward ones.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -DROOT=${CMAKE_CURRENT_LIST_DIR}/upward_tree/src -P ${CHECK}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with upward includes:\n${out}${err}")
endif()
set(expected
  "bean/leak.h:2: includes book/book_manager.h"
  "bean/record.cpp:1: includes utils/crash/crashkit/crash_kit_handler.h"
  "bean/record.cpp:2: includes core/config/user_api_configs.h"
  "core/database/relative.cpp:1: includes ../database/bill_dao.h"
  "core/network/frame.h:2: includes core/network/api/client_api.h"
  "utils/reach.cpp:3: includes home/home_data_provider.h")
string(REGEX MATCHALL "[^\n]+: includes [^\n]+" found "${err}")
list(SORT found)
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n  " found_lines "${found}")
  string(REPLACE ";" "\n  " expected_lines "${expected}")
  message(FATAL_ERROR "the check named\n  ${found_lines}\ninstead of\n  ${expected_lines}")
endif()
