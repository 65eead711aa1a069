#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need (made for Debian 12
# "bookworm"). The formatter is installed by its versioned name: scripts/format.sh needs that
# version, whatever the distribution's default is. The toolkit's own translations
# (qt6-translations-l10n) put its dialogs (Open, Save, Print) into the program's language.
# It also generates the locales the tests run in (de_DE.UTF-8, in which the number tests run a
# second time, and those of the window's number tests). Idempotent: packages and locales already
# installed are left alone. Uses sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format-14
  qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  zlib1g-dev libjpeg-dev nettle-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libxcb1-dev poppler-utils fonts-dejavu-core fonts-liberation2 locales fluxbox
  qt6-translations-l10n
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -ne 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locales the tests run in: German, where the number tests run a second time, and French
# and Egyptian Arabic for the window's number tests (a decimal comma, and a separator the program
# does not write). Each missing one is listed in /etc/locale.gen (so that a later locale-gen keeps it)
# and compiled on its own, which takes a second or two; those already there are left alone.
for locale in de_DE.UTF-8 fr_FR.UTF-8 ar_EG.UTF-8; do
  name="${locale%.UTF-8}"
  locale -a 2>/dev/null | grep -qix "${name}\.utf-\?8" && continue
  if grep -qx "# *$locale UTF-8" /etc/locale.gen; then
    $sudo sed -i "s/^# *\($locale UTF-8\)\$/\1/" /etc/locale.gen
  elif ! grep -qx "$locale UTF-8" /etc/locale.gen; then
    echo "$locale UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo localedef -i "$name" -f UTF-8 "$locale"
done
