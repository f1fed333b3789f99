# Linux's pidfd and its fallback.
if(WIN32)
    return()
endif()
vorbix_add_test(NAME watch_without_pidfd_test KIND unit MAIN core
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/watch_without_pidfd_test.cpp)
