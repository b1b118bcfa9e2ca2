# Makes a manual page from a Markdown manual: its "# name(1)" title line is
# dropped (the page header names it), and its "## Section" headings become
# the page's sections, in capitals as manual pages have them.
#   cmake -DLOWDOWN=... -DTITLE=name -DSOURCE=... -DIN=page.md -DOUT=page.1 -P man_page.cmake
file(READ ${IN} text)
string(REGEX REPLACE "^# [^\n]*\n" "" text "${text}")
string(REGEX MATCHALL "\n## [^\n]*" headings "${text}")
foreach(heading IN LISTS headings)
  string(SUBSTRING "${heading}" 4 -1 name)
  string(TOUPPER "${name}" upper)
  string(REPLACE "${heading}" "\n# ${upper}" text "${text}")
endforeach()
file(WRITE ${OUT}.md "${text}")
execute_process(
  COMMAND ${LOWDOWN} -s -Tman --out-no-smarty -M title=${TITLE} -M section=1 "-M" "source=${SOURCE}" -o ${OUT} ${OUT}.md
  RESULT_VARIABLE result)
file(REMOVE ${OUT}.md)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lowdown failed on ${IN}")
endif()
# The NAME section as whatis and apropos read it: ".SH NAME", then
# "name \- what it does" in plain text.
file(READ ${OUT} page)
string(REGEX REPLACE "\\.SH\nNAME\n\\.LP\n\\\\fC([^\\]*)\\\\fR — " ".SH NAME\n\\1 \\\\- " page "${page}")
file(WRITE ${OUT} "${page}")
