# The README shows FILE as it is, so that its example is the program tested.
file(READ ${README} readme)
file(READ ${FILE} text)
string(FIND "${readme}" "```c\n${text}```" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${README} does not show ${FILE} as it is")
endif()
