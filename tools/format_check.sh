#!/bin/sh
# Fails when a C++ source of the repository is not formatted as the committed
# .clang-format says. The sources are formatted with clang-format 14 (Debian
# 12's); another version may lay out some lines otherwise, so with another
# version the check says so and is skipped.
set -eu
cd "$(dirname "$0")/.."
version=$(clang-format --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [ "$version" != 14 ]; then
  echo "format-check: clang-format $version is not version 14; skipped" >&2
  exit 0
fi
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
