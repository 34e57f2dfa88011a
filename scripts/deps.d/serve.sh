# The served console on machines without a display (scripts/serve): a
# private X server with a window manager, a VNC server, and noVNC behind
# websockify for the browser. Its test drives Debian's headless Chromium
# and changes the served desktop's colour (xsetroot) to time the page; it
# logs in to the VNC server as a viewer does (DES from python3-cryptography).
SERVE_PACKAGES="xvfb xauth openbox x11-utils x11vnc novnc websockify"
TEST_PACKAGES="$TEST_PACKAGES $SERVE_PACKAGES x11-xserver-utils xdotool chromium chromium-driver python3-selenium python3-cryptography"
