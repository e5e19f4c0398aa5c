# The command line and the JSON and XMLTV forms of guidedump.
add_library(guidedump_forms STATIC
  command_line.cc
  text_encoding.cc
  utc_time.cc
  json_writer.cc
  xmltv_writer.cc)
target_link_libraries(guidedump_forms PUBLIC guidedump_lib common PRIVATE project_warnings)

if(BUILD_TESTING)
  # The forms' unit tests; the ones that run jq, xmllint and the xmltv tools
  # skip when a program is missing (and fail instead under CI=true).
  project_add_test(guidedump_forms_test
    SOURCES command_line_test.cc text_encoding_test.cc utc_time_test.cc json_writer_test.cc xmltv_writer_test.cc
    output_checks_testing_test.cc check_form_test.cc
    LIBS guidedump_forms guidedump_builder test_support)
  target_compile_definitions(guidedump_forms_test PRIVATE
    GUIDEDUMP_PROJECT_VERSION="${PROJECT_VERSION}"
    GUIDEDUMP_SAMPLE="${PROJECT_SOURCE_DIR}/examples/sample.snapshot")
endif()
