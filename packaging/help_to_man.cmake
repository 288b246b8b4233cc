# Writes a manual page from a program's --help text, so the page always says
# what the program says. Run with cmake -P and:
#   PROGRAM  the built program;   NAME  its installed name
#   VERSION  the version for the page footer;   SEE_ALSO  a related program
#   OUTPUT   the page to write
#
# The help text is read as: usage lines up to the first blank line; then the
# paragraphs of the description; option lines "  TERM  text" (two spaces before
# the term, two or more after it, deeper-indented lines continue the text);
# and a paragraph "Exit status: ..." that becomes its own section.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${status})")
endif()

# roff reads a backslash as an escape, a plain "-" as a hyphen (options need a
# minus) and a "." or "'" that starts a line as a request.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  foreach(request_mark . ')
    string(REPLACE "\n${request_mark}" "\n\\&${request_mark}" text "${text}")
    if(text MATCHES "^[${request_mark}]")
      set(text "\\&${text}")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

roff_text("${NAME}" name)
string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

set(synopsis "")
set(description "")
set(options "")
set(exit_status "")
set(part usage)        # usage, then text
set(paragraph "")      # the plain paragraph being collected
set(in_option FALSE)   # whether a continuation line belongs to an option

macro(end_paragraph)
  if(NOT paragraph STREQUAL "")
    if(paragraph MATCHES "^Exit status: (.*)")
      roff_text("${CMAKE_MATCH_1}" text)
      string(APPEND exit_status "${text}\n")
    else()
      roff_text("${paragraph}" text)
      string(APPEND description ".PP\n${text}\n")
    endif()
    set(paragraph "")
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(part STREQUAL usage)
    if(line STREQUAL "")
      set(part text)
    else()
      # The program's name, then its arguments.
      string(REGEX MATCH "^ *([Uu]sage: *)?[^ ]+ *(.*)" line "${line}")
      roff_text("${CMAKE_MATCH_2}" arguments)
      string(APPEND synopsis ".B ${name}\n${arguments}\n.br\n")
    endif()
  elseif(line STREQUAL "")
    end_paragraph()
    set(in_option FALSE)
  elseif(line MATCHES "^  [^ ]")
    end_paragraph()
    string(SUBSTRING "${line}" 2 -1 entry)
    string(FIND "${entry}" "  " gap)
    if(gap EQUAL -1)
      message(FATAL_ERROR "option line without its text: '${line}'")
    endif()
    string(SUBSTRING "${entry}" 0 ${gap} term)
    string(SUBSTRING "${entry}" ${gap} -1 text)
    string(STRIP "${text}" text)
    roff_text("${term}" term)
    roff_text("${text}" text)
    string(APPEND options ".TP\n.B ${term}\n${text}\n")
    set(in_option TRUE)
  elseif(in_option AND line MATCHES "^   ")
    string(STRIP "${line}" text)
    roff_text("${text}" text)
    string(APPEND options "${text}\n")
  else()
    set(in_option FALSE)
    string(STRIP "${line}" text)
    if(paragraph STREQUAL "")
      set(paragraph "${text}")
    else()
      string(APPEND paragraph "\n${text}")
    endif()
  endif()
endforeach()
end_paragraph()

# The page's one-line summary is the description's first sentence.
string(REGEX MATCH "^\\.PP\n[^\n]*(\n[^.][^\n]*)*" summary "${description}")
string(REGEX REPLACE "^\\.PP\n" "" summary "${summary}")
string(REPLACE "\n" " " summary "${summary}")
string(FIND "${summary}" ". " sentence_end)
string(SUBSTRING "${summary}" 0 ${sentence_end} summary)
string(REGEX REPLACE "\\.$" "" summary "${summary}")
string(SUBSTRING "${summary}" 0 1 first)
string(TOLOWER "${first}" first)
string(SUBSTRING "${summary}" 1 -1 rest)
string(TOUPPER "${NAME}" title)

set(page ".TH ${title} 1 \"\" \"Quorlin ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${name} \\- ${first}${rest}\n")
string(APPEND page ".SH SYNOPSIS\n${synopsis}")
string(APPEND page ".SH DESCRIPTION\n${description}")
if(NOT options STREQUAL "")
  string(APPEND page ".SH OPTIONS\n${options}")
endif()
if(NOT exit_status STREQUAL "")
  string(APPEND page ".SH EXIT STATUS\n${exit_status}")
endif()
if(DEFINED SEE_ALSO)
  roff_text("${SEE_ALSO}" related)
  string(APPEND page ".SH SEE ALSO\n.BR ${related} (1)\n")
endif()
file(WRITE ${OUTPUT} "${page}")
