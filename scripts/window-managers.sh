# The window managers the console is tested under, one for each desktop
# Debian ships, and how to start each on a private X server with nothing of
# the user's: its own home and configuration folders, its own session bus,
# compositing and animations off where the manager has a switch for them.
# plasma-wayland and gnome-wayland are the Wayland sessions Plasma and GNOME
# start by default: the compositor, headless, with Xwayland in place of
# Xvfb. Sourced by scripts/with-x.

TARN_WINDOW_MANAGERS="openbox mutter kwin xfwm4 metacity marco icewm fluxbox muffin plasma-wayland gnome-wayland"
# Sessions one can ask for (TARN_WM) that the full matrix leaves out: fvwm
# and Window Maker put a window they map elsewhere than it asked to be,
# which the placement tests measure.
TARN_EXTRA_WINDOW_MANAGERS="fvwm wmaker"

# Whether the name is a Wayland session rather than an X11 window manager.
is_wayland_session() {
  case $1 in gnome-wayland | plasma-wayland) return 0 ;; *) return 1 ;; esac
}

# The Debian packages each one needs (kwin draws no title bars without the
# breeze decoration; marco aborts without the MATE settings schemas, muffin
# without those of cinnamon-settings-daemon).
window_manager_packages() {
  case $1 in
    openbox) echo openbox ;;
    mutter) echo mutter dbus-daemon ;;
    kwin) echo kwin-x11 kwin-style-breeze dbus-daemon ;;
    xfwm4) echo xfwm4 dbus-daemon ;;
    metacity) echo metacity dbus-daemon ;;
    marco) echo marco mate-settings-daemon-common dbus-daemon ;;
    icewm) echo icewm ;;
    fluxbox) echo fluxbox ;;
    muffin) echo muffin cinnamon-settings-daemon dbus-daemon ;;
    fvwm) echo fvwm ;;
    wmaker) echo wmaker ;;
    # The tests' input goes through the compositor (scripts/compositor-input):
    # by D-Bus to mutter, by its own protocol to kwin; with-x stops the
    # compositor by the id pgrep finds.
    gnome-wayland) echo mutter xwayland dbus-daemon python3-dbus procps xinput ;;
    plasma-wayland) echo kwin-wayland kwin-style-breeze xwayland dbus-daemon python3 procps xinput ;;
    *) return 1 ;;
  esac
}

# Writes the manager's private configuration under $1 (an empty folder that
# serves as its home) and prints the command that starts it. A manager that
# can say when it has finished starting is given $1/started to run then,
# which creates $1/ready.
window_manager_command() {
  local wm=$1 home=$2
  mkdir -p "$home/.config" "$home/.local/share" "$home/.cache"
  case $wm in
    openbox)
      # Openbox names itself on the screen before it has read its theme and
      # grabbed its keys; it runs the startup command once it has.
      printf '#!/bin/sh\nexec touch "%s/ready"\n' "$home" >"$home/started"
      chmod +x "$home/started"
      echo "openbox --startup $home/started"
      ;;
    mutter)
      # GSettings defaults come from a private keyfile database, so nothing
      # reaches the user's own settings.
      write_gsettings "$home" "[org/gnome/desktop/interface]
enable-animations=false"
      echo dbus-run-session -- mutter --x11 --replace
      ;;
    kwin)
      cat >"$home/.config/kwinrc" <<'EOF'
[Compositing]
Enabled=false

[KDE]
AnimationDurationFactor=0
EOF
      echo dbus-run-session -- kwin_x11 --replace
      ;;
    xfwm4)
      echo dbus-run-session -- xfwm4 --compositor=off --replace
      ;;
    metacity)
      write_gsettings "$home" "[org/gnome/desktop/interface]
enable-animations=false

[org/gnome/metacity]
compositing-manager=false"
      echo dbus-run-session -- metacity --replace
      ;;
    marco)
      # Not reduced-resources: its outline moves grab the whole X server
      # until the button is released, which shuts out the very input that
      # would release it.
      write_gsettings "$home" "[org/mate/marco/general]
compositing-manager=false"
      echo dbus-run-session -- marco --no-composite --replace
      ;;
    icewm)
      mkdir -p "$home/.icewm"
      # No taskbar: it would take the screen's bottom rows, where no window
      # of the console is meant to be pushed from.
      cat >"$home/.icewm/preferences" <<'EOF'
ShowTaskBar=0
DesktopBackgroundColor=""
EOF
      echo icewm
      ;;
    fluxbox)
      mkdir -p "$home/.fluxbox"
      # The stock style asks for a wallpaper, and the missing wallpaper
      # tool opens an error window that takes the focus.
      echo 'background: none' >"$home/.fluxbox/overlay"
      cat >"$home/.fluxbox/init" <<EOF
session.styleOverlay: $home/.fluxbox/overlay
session.screen0.toolbar.visible: false
session.screen0.slit.autoHide: true
EOF
      echo fluxbox -rc "$home/.fluxbox/init"
      ;;
    muffin)
      # Cinnamon's manager, alone: without the Cinnamon shell it draws its
      # own frames and animates nothing once the desktop's setting is off.
      write_gsettings "$home" "[org/cinnamon/desktop/interface]
enable-animations=false"
      echo dbus-run-session -- muffin --x11 --replace --sm-disable
      ;;
    fvwm)
      # fvwm's own decorations and placement, without the sample desktop
      # its default configuration starts (a banner, a panel down the right
      # edge, a background); a click gives the keyboard, as on the others.
      # Windows move whole: a window larger than 5% of the screen would
      # otherwise move as an outline with the whole X server grabbed, which
      # shuts out the very input that would end the move.
      mkdir -p "$home/.fvwm"
      printf '%s\n' 'Style * ClickToFocus' 'OpaqueMoveSize unlimited' >"$home/.fvwm/config"
      echo fvwm -f "$home/.fvwm/config"
      ;;
    wmaker)
      # The stock defaults, copied into the private home by the wrapper;
      # no dock or clip over the screen's corners, nothing launched.
      echo wmaker --no-dock --no-clip --no-autolaunch --dont-restore
      ;;
    # The compositors: scripts/with-x adds the screen's size and, for kwin,
    # the Xwayland display it has claimed.
    gnome-wayland)
      write_gsettings "$home" "[org/gnome/desktop/interface]
enable-animations=false"
      echo mutter --wayland --headless --wayland-display tarn-wayland
      ;;
    plasma-wayland)
      cat >"$home/.config/kwinrc" <<'EOF'
[KDE]
AnimationDurationFactor=0
EOF
      echo kwin_wayland --virtual --xwayland --socket tarn-wayland --no-lockscreen
      ;;
    *)
      return 1
      ;;
  esac
}

# GSettings read from a private keyfile (the keyfile backend), never from
# the user's dconf database.
write_gsettings() {
  mkdir -p "$1/.config/glib-2.0/settings"
  printf '%s\n' "$2" >"$1/.config/glib-2.0/settings/keyfile"
}
