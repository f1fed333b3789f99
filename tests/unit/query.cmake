# Game-server queries: the protocol parsers and reports on bytes written out, and
# rounds against fake servers of ours on loopback (cross-checked with qstat).
vorbix_add_test(NAME query_test KIND unit SOURCES ${CMAKE_CURRENT_LIST_DIR}/query_test.cpp
                LIBS vorbix_query GTest::gtest_main)
vorbix_add_test(NAME query_round_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/query_round_test.cpp LIBS vorbix_query Qt6::Test)
