# Sourced by run.sh and test.sh: installs the Debian packages that are missing, and nothing else.
# ensure_packages PKG... : apt-get only when at least one package is not installed yet.

# librsvg2-bin renders the PNG icons from their SVG sources at build time; qt6-l10n-tools builds
# the English catalogue (lrelease); libxcb1-dev gives the X event types that tell the program its
# window was destroyed from outside. Each of these but the compiler and make is also a build
# dependency in debian/control (the package test checks it).
vardoke_build_packages=(g++ cmake make pkgconf qt6-base-dev libgl-dev portaudio19-dev
  fonts-dejavu-core fonts-liberation librsvg2-bin libespeak-ng-dev espeak-ng-data
  qt6-l10n-tools libsqlite3-dev libxcb1-dev qt6-charts-dev libqt6opengl6-dev)
# The sound devices: PulseAudio's client library, and ALSA's, whose messages the PortAudio device
# routes to the sound log.
vardoke_build_packages+=(libpulse-dev libasound2-dev)
# Qt's own Russian and English catalogues (qtbase_ru, qtbase_en), which the interface loads for
# the buttons and labels of Qt's dialogs: needed to run (and by the widget tests), as the fonts.
vardoke_build_packages+=(qt6-translations-l10n)
# What the tests need beyond the build: GoogleTest, Google Benchmark, a private sound server that
# records what was played, an X server and the tools that drive, read (xprop) and photograph the
# real window; the validators of the desktop entry and the AppStream metainfo; the Debian package
# tools; the accessibility bus, its Python bindings and the Orca screen reader, which read the
# window as a blind user hears it; the sqlite3 shell, which reads the progress history; man,
# whose warnings about the manual pages fail the data test; openbox, a window manager that frames
# the real window as a desktop does.
vardoke_test_packages=(libgtest-dev libgmock-dev libbenchmark-dev pulseaudio pulseaudio-utils
  xvfb xauth xdotool x11-apps x11-utils imagemagick dbus desktop-file-utils appstream debhelper
  dpkg-dev lintian at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi
  orca sqlite3 man-db openbox)
# fontconfig's headers: the program reads the font configuration in the background at start.
vardoke_build_packages+=(libfontconfig-dev)
# libsndfile writes the exported audio files; sndfile-info and soxi must open them.
vardoke_build_packages+=(libsndfile1-dev)
vardoke_test_packages+=(sndfile-programs sox libsox-fmt-mp3)
# XTest presses the keys of the drill's timing test at the moments it chooses.
vardoke_test_packages+=(libxtst-dev)

ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "error: these packages are missing and sudo is not available: ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Number of parallel build jobs: one per core.
build_jobs() {
  local cores
  cores=$(nproc 2>/dev/null || echo 2)
  echo "$cores"
}
