# Sourced by the scripts in this folder: installs the Debian packages that are
# missing, and nothing else.
zel_install_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "== installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; return 1; }
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What every build of the library needs. libqt6opengl6-dev is only a
# recommendation of qt6-base-dev, but Qt's Designer package needs it, and the
# Designer plugin is part of every build.
ZEL_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libgl-dev libvulkan-dev libqt6opengl6-dev)

# The QML module (src/quick), its tests and its example: Qt Quick's development
# files and tools (qt_add_qml_module runs qmltyperegistrar and qmlcachegen) and
# the QML modules that the field, the tests and the example import.
ZEL_QUICK_PACKAGES=(qt6-declarative-dev qt6-declarative-dev-tools qml6-module-qtqml
    qml6-module-qtqml-models qml6-module-qtqml-workerscript qml6-module-qtquick
    qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtquick-controls
    qml6-module-qtquick-layouts qml6-module-qttest)

# What the Python module and its tests need (scripts/python-test): Debian's
# PyQt6 with the .sip files of its modules, SIP and PyQt-builder, pytest-qt,
# and Qt's SQLite driver for the SQL source.
ZEL_PYTHON_PACKAGES=(python3 python3-dev python3-venv python3-pyqt6 pyqt6-dev sip-tools python3-pyqtbuild
    python3-pytest python3-pytestqt libqt6sql6-sqlite)

# The AT-SPI test (tests/a11y): a session bus, the accessibility bus and
# registry, and the Python bindings its client is written with.
ZEL_A11Y_PACKAGES=(dbus-daemon dbus-bin at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi)

# The benchmarks (scripts/bench): Google Benchmark, both word lists, and fzf,
# the ranking benchmark's competitor.
ZEL_BENCH_PACKAGES=(libbenchmark-dev wamerican wamerican-huge fzf)

zel_jobs() {
    nproc 2>/dev/null || echo 2
}
