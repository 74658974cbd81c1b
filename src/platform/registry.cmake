# The registry stand-in: keys and typed values in one per-user text file. No Qt.
add_library(vardoke_registry STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryFile.cpp)
target_include_directories(vardoke_registry PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vardoke_registry PRIVATE vardoke_warnings)
