# The texts of the multimedia result codes. No Qt.
add_library(vardoke_mmerr STATIC ${CMAKE_CURRENT_LIST_DIR}/mmErrMsg.cpp)
target_include_directories(vardoke_mmerr PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vardoke_mmerr PRIVATE vardoke_warnings)
