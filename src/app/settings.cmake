# The settings store: numbers, byte blocks and the window placement in the registry. No Qt.
add_library(vardoke_settings STATIC ${CMAKE_CURRENT_LIST_DIR}/Utils.cpp)
target_include_directories(vardoke_settings PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vardoke_settings PRIVATE vardoke_registry vardoke_warnings)
