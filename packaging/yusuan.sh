#!/bin/sh
# The program reads its catalogue and custom files beside itself, so it lives in its own folder.
exec /usr/lib/yusuan/yusuan "$@"
