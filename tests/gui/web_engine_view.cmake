# The real web engine draws through OpenGL, which the offscreen platform lacks: it runs on
# a real (Xvfb) display. The engine comes from its module in the app folder.
vorbix_add_test(NAME web_engine_view_test KIND e2e
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_engine_view_test.cpp
                LIBS vorbix_client Qt6::Test Qt6::WebEngineWidgets)
add_dependencies(web_engine_view_test vorbix_webengine)
