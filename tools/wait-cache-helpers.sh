#!/usr/bin/env bash
# Waits until the start-up cache's helpers have finished in FOLDER: each has built its archive or
# given up, and taken its files with it (its request last). A class list may stay behind while its
# program runs on and holds it open (Windows). Status 1 when some are still at work after two minutes.
# SPDX-License-Identifier: Apache-2.0
folder=$1
for ((waited = 0; waited < 1200; waited++)); do
  find "$folder" -mindepth 1 -maxdepth 1 -regextype egrep -regex '.*\.(request|lock|list|tmp)' 2>/dev/null | grep -q . || exit 0
  sleep 0.1
done
exit 1
