# The Qt program: the window classes as a library (so the widget tests link them) and the
# executable vardoke2 with its icon and desktop entry.
if(VARDOKE_BUILD_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)

  add_library(vardoke_gui STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/CommandLine.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ErrorHandling.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/MainForm.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtMessageWindow.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/QtPlacementWindow.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/RadioGroup.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Splash.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/vardoke2.qrc)
  set_target_properties(vardoke_gui PROPERTIES AUTOMOC ON AUTORCC ON)
  target_include_directories(vardoke_gui PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(vardoke_gui PUBLIC Qt6::Widgets PRIVATE vardoke_warnings)
  target_compile_definitions(vardoke_gui PRIVATE VARDOKE_VERSION="${PROJECT_VERSION}")

  # The libraries the window is written against; the program is linked once all of them exist.
  set(vardoke_gui_missing "")
  foreach(dep vardoke_settings vardoke_render vardoke_text vardoke_playback)
    if(TARGET ${dep})
      target_link_libraries(vardoke_gui PUBLIC ${dep})
    else()
      list(APPEND vardoke_gui_missing ${dep})
    endif()
  endforeach()

  if(vardoke_gui_missing)
    message(STATUS "vardoke2 is not linked yet: missing ${vardoke_gui_missing}")
  else()
    add_executable(vardoke2 ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    target_link_libraries(vardoke2 PRIVATE vardoke_gui vardoke_warnings)

    install(TARGETS vardoke2)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/vardoke2.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/icons/vardoke2.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
  endif()
endif()
