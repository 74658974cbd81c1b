# The playback engine: Start, Pause, Continue, the device's notifications and the echo. No Qt;
# the window that hosts it implements PlaybackView.
add_library(vardoke_playback STATIC ${CMAKE_CURRENT_LIST_DIR}/PlaybackEngine.cpp)
target_include_directories(vardoke_playback PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vardoke_playback
  PUBLIC vardoke_render vardoke_wave
  PRIVATE vardoke_mmerr vardoke_warnings)
