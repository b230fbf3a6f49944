# Rewrites the scale points of dsp.ttl so that each holds the port value of its item.
#
# The framework writes item i of n as i / (n - 1) while the port runs from the
# parameter's minimum to its maximum in whole steps; the value the host must send
# for item i is minimum + i. Parameters whose range is 0..1 (switches) are left as
# they are, and the script does nothing when run twice.
#
#   cmake -D TTL=<path to dsp.ttl> -P FixLv2ScalePoints.cmake

if (NOT EXISTS "${TTL}")
    message (FATAL_ERROR "No such file: ${TTL}")
endif ()

file (READ "${TTL}" text)
string (REPLACE ";" "<semicolon>" text "${text}")
string (REPLACE "\n\n" ";" statements "${text}")

set (result "")
foreach (statement IN LISTS statements)
    if (statement MATCHES "lv2:scalePoint"
        AND statement MATCHES "lv2:minimum ([-0-9.]+)"
        AND NOT statement MATCHES "lv2:toggled")
        string (REGEX MATCH "lv2:minimum ([-0-9]+)" _ "${statement}")
        set (minimum "${CMAKE_MATCH_1}")

        set (rewritten "")
        set (rest "${statement}")
        set (index 0)
        while (rest MATCHES "^(.*)rdf:value [-0-9.e+]+(.*)$")
            # Work from the front: cut at the first value each time.
            string (FIND "${rest}" "rdf:value " at)
            string (SUBSTRING "${rest}" 0 ${at} head)
            math (EXPR valueStart "${at} + 10")
            string (SUBSTRING "${rest}" ${valueStart} -1 tail)
            string (REGEX REPLACE "^[-0-9.e+]+" "" tail "${tail}")
            math (EXPR value "${minimum} + ${index}")
            string (APPEND rewritten "${head}rdf:value ${value}")
            set (rest "${tail}")
            math (EXPR index "${index} + 1")
        endwhile ()
        string (APPEND rewritten "${rest}")
        set (statement "${rewritten}")
    endif ()
    list (APPEND result "${statement}")
endforeach ()

list (JOIN result "\n\n" text)
string (REPLACE "<semicolon>" ";" text "${text}")
file (WRITE "${TTL}" "${text}")
