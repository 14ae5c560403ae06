#!/usr/bin/env bash
# The long soak: 1,000,000 frames of seeded random play on mimi-trace and 100,000 on the real game
# with dummy drivers (tests/scripts/soak.sh with larger counts), best on the sanitizer build.
#   bash bench/soak.sh [BUILD_DIR (default build-asan)] [TRACE_FRAMES] [SDL_FRAMES] [SEED]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build-asan}
SOAK_TRACE_FRAMES=${2:-1000000} SOAK_SDL_FRAMES=${3:-100000} SOAK_SEED=${4:-1000} \
  bash "$source_dir/tests/scripts/soak.sh" "$build" "$source_dir"
