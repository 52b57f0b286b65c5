# Checks the direction of the includes inside zelto_core: the records and
# helpers (basics/, utils/, bean/) and the infrastructure below the services
# (core/eventbus, core/kv, core/encrypt, core/database, and core/network
# apart from its API classes) never include a service or a page. What they
# need of the logged-in user or the current book they read through the
# seams start-up sets (utils/login_session.h, utils/current_book.h).
#
#   cmake -DROOT=<src folder> -P cmake/LayerIncludes.cmake
#
# Prints one line per upward include, "file:line: includes header", and
# fails when there is any.
cmake_minimum_required(VERSION 3.20)

if(NOT ROOT)
  message(FATAL_ERROR "LayerIncludes: give -DROOT=<src folder>")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
if(NOT IS_DIRECTORY "${ROOT}/bean")
  message(FATAL_ERROR "LayerIncludes: ${ROOT} is not a source folder")
endif()

set(lower_folders basics utils bean core/eventbus core/kv core/encrypt core/database core/network)
# Inside a lower folder, what belongs to a higher layer and is not checked
# as a lower one: the API classes, and the crash-report service, which sends
# through them and lives with the crash catcher's records.
set(higher_inside_lower core/network/api/ utils/crash/crashkit/ utils/crash/catcher_init.)
# The request frame's own result type lives with the API classes by name
# only; every request, the frame's included, gives it.
set(frame_headers core/network/api/api_result.h)
# The services and everything above them, as include prefixes. The server's
# switches of core/config (api_configs.h, local_configs.h) are preference
# values over core/kv and nothing more, read by the records; the user's own
# switches read the account and the currency, and count as a service.
set(higher_prefixes
  account/ asset/ book/ category/ currency/ database/ home/ stat/ ui/
  core/snyc/ core/app_startup.h core/config/user_api_configs.h)
# Every other top-level folder of src/ is a feature's services or pages.
file(GLOB top_entries LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/*")
foreach(entry IN LISTS top_entries)
  if(IS_DIRECTORY "${ROOT}/${entry}" AND NOT entry MATCHES "^(basics|bean|utils|core|generated)$")
    list(APPEND higher_prefixes "${entry}/")
  endif()
endforeach()
list(REMOVE_DUPLICATES higher_prefixes)

set(faults 0)
foreach(folder IN LISTS lower_folders)
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    set(skip FALSE)
    foreach(inside IN LISTS higher_inside_lower)
      string(FIND "${source}" "${inside}" at)
      if(at EQUAL 0)
        set(skip TRUE)
      endif()
    endforeach()
    if(skip)
      continue()
    endif()
    file(STRINGS "${ROOT}/${source}" lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
        continue()
      endif()
      set(header "${CMAKE_MATCH_1}")
      set(upward FALSE)
      if(header MATCHES "^\\.\\./")
        set(upward TRUE)
      endif()
      foreach(prefix IN LISTS higher_prefixes higher_inside_lower)
        string(FIND "${header}" "${prefix}" at)
        if(at EQUAL 0)
          set(upward TRUE)
        endif()
      endforeach()
      if(upward AND header IN_LIST frame_headers)
        set(upward FALSE)
      endif()
      if(upward)
        message("${source}:${number}: includes ${header}")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) from a lower layer reach a higher one")
endif()
message("No lower layer includes a higher one")
