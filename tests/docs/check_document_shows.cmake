# DOCUMENT shows FILE as it is, in a block fenced as FENCE (default c), so
# that its example is the program tested.
if(NOT FENCE)
  set(FENCE c)
endif()
file(READ ${DOCUMENT} document)
file(READ ${FILE} text)
string(FIND "${document}" "```${FENCE}\n${text}```" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${DOCUMENT} does not show ${FILE} as it is")
endif()
