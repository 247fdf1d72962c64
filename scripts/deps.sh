#!/usr/bin/env bash
# Installs the Debian packages Nork builds, runs and tests with.
# Idempotent: apt-get runs only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  clang g++ cmake ninja-build ccache pkg-config make git lld
  # the reader check and the format check
  python3 clang-format
  # Qt and coroutines
  qt6-base-dev qt6-base-dev-tools qcoro-qt6-dev qt6-httpserver-dev
  qt6-webengine-dev qt6-multimedia-dev qt6-pdf-dev libgl-dev libvulkan-dev
  # Qt's own dialogs and buttons in Ukrainian
  qt6-translations-l10n
  # TIFF beside PNG in a copied screenshot
  qt6-image-formats-plugins
  # audio and video
  libavformat-dev libavcodec-dev libswresample-dev libavfilter-dev libavdevice-dev libavutil-dev libpulse-dev
  libswscale-dev
  # X11
  libxcb1-dev libxcb-xtest0-dev libx11-dev libx11-xcb-dev libxtst-dev
  # key and button state (XInput2)
  libxi-dev
  libxcb-xfixes0-dev
  # screen video grabs through shared memory
  libxcb-shm0-dev
  # text in images and documents
  libtesseract-dev tesseract-ocr tesseract-ocr-ukr tesseract-ocr-eng tesseract-ocr-rus libpoppler-cpp-dev libreoffice-writer-nogui
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  # services and tools the tests start
  pulseaudio pulseaudio-utils dbus dbus-x11 x11-utils x11-xkb-utils xdotool ffmpeg poppler-utils espeak-ng curl xclip
  # monitors split out of one X screen for the screenshot tests
  x11-xserver-utils
  # a window manager for the floating bar's tests (above, sticky, no focus)
  openbox
  # load beside the suite, for its runs on a busy machine
  stress-ng
  # counts a running program's system calls from outside
  strace
  # fonts with Cyrillic for rendered views
  fonts-dejavu-core
  # the full-width signs the views use ("＋")
  fonts-droid-fallback
  # the emoji some labels carry ("👀", "🎙", "🗣")
  fonts-noto-color-emoji
  # the application's look: its font, its icon theme, and Qt's SVG icon engine that draws it
  fonts-inter breeze-icon-theme libqt6svg6
  # checks the launcher and the start-at-login entry
  desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
