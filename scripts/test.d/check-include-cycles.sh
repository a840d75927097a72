#!/usr/bin/env bash
# Refuses modules that include each other, directly or round a longer loop:
# each layer's modules must stand in an order, lowest first.
set -euo pipefail
cd "$(dirname "$0")/../.."
python3 scripts/check-include-cycles.py src archivers
