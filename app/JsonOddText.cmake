# In a demo company made afresh for it: a description holding bytes that are not UTF-8 is
# refused by name and nothing is saved; one holding control characters, quotes, a backslash and
# line breaks is kept, and the form's --json output still parses and gives it back:
#   cmake -DKVZ=path/to/kvz -DDB=odd.db -P JsonOddText.cmake
set(coa open Erp.Base.ErpBaseDocuments.DChartOfAccounts --find --set Account=0101 --save)

# The description the form shows, checked against what is expected.
function(expect_description expected)
  execute_process(COMMAND ${KVZ} --db ${DB} ${coa} --json RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR err MATCHES "Sanitizer|runtime error")
    message(FATAL_ERROR "exit status ${rc}:\n${out}${err}")
  endif()
  string(JSON value ERROR_VARIABLE error GET "${out}" controls 1 value)
  if(error OR NOT value STREQUAL expected)
    message(FATAL_ERROR "got \"${value}\" ${error}, not \"${expected}\", in:\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

string(ASCII 255 254 notUtf8)
string(ASCII 232 latin1E)
foreach(bad "a${notUtf8}b" "caff${latin1E}")
  execute_process(COMMAND ${KVZ} --db ${DB} ${coa} --edit "--set" "Descrizione=${bad}" --save
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "Descrizione: il testo contiene byte che non formano caratteri UTF-8[.]"
     OR "${out}${err}" MATCHES "invalid byte sequence|Sanitizer|runtime error")
    message(FATAL_ERROR "not refused by name: ${rc}\n${out}${err}")
  endif()
  expect_description("Costi di impianto e di ampliamento")
endforeach()

string(ASCII 1 31 control)
set(text "a${control}b\tc\"d\\e\nà")
execute_process(COMMAND ${KVZ} --db ${DB} ${coa} --edit "--set" "Descrizione=${text}" --save
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "storing the text: ${rc}\n${out}${err}")
endif()
expect_description("${text}")
if(NOT out MATCHES "a\\\\u0001\\\\u001fb")
  message(FATAL_ERROR "the control characters are not escaped:\n${out}")
endif()
