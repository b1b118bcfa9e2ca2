# The README shows FILE as it is, in a block fenced as FENCE (default c), so
# that its example is the program tested.
if(NOT FENCE)
  set(FENCE c)
endif()
file(READ ${README} readme)
file(READ ${FILE} text)
string(FIND "${readme}" "```${FENCE}\n${text}```" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${README} does not show ${FILE} as it is")
endif()
