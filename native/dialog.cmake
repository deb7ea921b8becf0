# The dialog template's item styles (dialog/TemplateStyles) natively, under
# the sanitizers: a template's bytes cut at every length.
add_executable(template_styles_native_test
  ${ZENTROVA_ROOT}/dialog/TemplateStyles.cpp
  ${ZENTROVA_ROOT}/tests/native/TemplateStylesNativeTest.cpp)
target_include_directories(template_styles_native_test PRIVATE ${ZENTROVA_ROOT}/dialog)
target_compile_options(template_styles_native_test PRIVATE ${ZENTROVA_SANITIZE})
target_link_options(template_styles_native_test PRIVATE ${ZENTROVA_SANITIZE})
target_link_libraries(template_styles_native_test PRIVATE gtest gtest_main)
add_test(NAME template_styles_native_test COMMAND template_styles_native_test)
