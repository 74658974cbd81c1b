# Wave output and global memory blocks: the waveOut* calls over a selectable device (PortAudio by
# default, a virtual device for tests) and the Global* memory calls. No Qt.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
find_package(Threads REQUIRED)

add_library(vardoke_wave STATIC
  ${CMAKE_CURRENT_LIST_DIR}/GlobalMemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WaveOut.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WaveDeviceSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PortAudioWaveDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VirtualWaveDevice.cpp)
target_include_directories(vardoke_wave PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vardoke_wave PRIVATE PkgConfig::PORTAUDIO vardoke_warnings PUBLIC Threads::Threads)
