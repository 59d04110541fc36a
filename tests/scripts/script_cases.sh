# The case loop of the checks' tests on small trees; sourced after `check`,
# `work`, a `make_tree` function and the `cases` table are set.
# Each row: name | file to add or replace | its text | expected exit | a line
# the output must hold. Sets `failures`.
failures=0
for row in "${cases[@]}"; do
  IFS='|' read -r name file text expected line <<< "$row"
  make_tree
  if [ -n "$file" ]; then
    mkdir -p "$(dirname "$work/tree/$file")"
    printf "$text" > "$work/tree/$file"
  fi
  output=$("$check" "$work/tree" 2>&1)
  status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL $name: exit $status, expected $expected"; echo "$output"; failures=$((failures + 1)); continue
  fi
  if [ -n "$line" ] && ! grep -qxF -- "$line" <<< "$output"; then
    echo "FAIL $name: no line \"$line\" in"; echo "$output"; failures=$((failures + 1)); continue
  fi
  if [ "$expected" -eq 0 ] && [ -n "$output" ]; then
    echo "FAIL $name: a passing tree printed"; echo "$output"; failures=$((failures + 1)); continue
  fi
  echo "ok   $name"
done
