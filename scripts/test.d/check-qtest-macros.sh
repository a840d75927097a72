#!/usr/bin/env bash
# Refuses Qt Test's checks (QVERIFY, QCOMPARE, QTRY_*, QFAIL ...) in the
# GoogleTest tests: they return from the function they sit in without failing
# the test, so GoogleTest reports a pass. tests/support/WaitUntil.h has the
# waiting check to use instead. A file that is a Qt Test program itself (it
# has a QTEST_*MAIN) may use them.
set -euo pipefail
cd "$(dirname "$0")/../.."
macros='\b(QVERIFY\w*|QCOMPARE\w*|QTRY_\w+|QFAIL|QSKIP|QEXPECT_FAIL|QFETCH\w*|QTEST|QWARN)\s*\('
found=0
while IFS= read -r -d '' file; do
    grep -qE '\bQTEST_(APPLESS_|GUILESS_)?MAIN\b' "$file" && continue
    if grep -nHP "$macros" "$file"; then
        found=1
    fi
done < <(find tests tools -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
if [ $found -ne 0 ]; then
    echo "Qt Test checks in GoogleTest files cannot fail a test: use EXPECT_*/ASSERT_* and testsupport::waitUntil." >&2
    exit 1
fi
echo "no Qt Test checks in GoogleTest files"
