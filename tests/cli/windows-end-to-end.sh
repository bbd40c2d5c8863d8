#!/usr/bin/env bash
# brelm-unlock-cli.exe under Wine on the sample folder, a folder and a result file with
# Japanese names, a missing folder and an output that cannot be written: the same output and
# exit statuses as on Linux; then the paths and options as a Windows user types them.
set -uo pipefail
cli="$1"
examples="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# A Linux path as Wine's default drive Z: names it. Spelt here rather than asked of winepath:
# a Wine program that fails to start would leave the path empty, and the run would test nothing.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

run() { # arguments with Linux paths made Windows paths
  local arguments=()
  for argument in "$@"; do
    if [[ "$argument" == /* ]]; then arguments+=("$(windows_path "$argument")"); else arguments+=("$argument"); fi
  done
  wine "$cli" "${arguments[@]}"
}

check() { # name expected actual
  if [ "$2" == "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: expected $2, got $3"; failures=$((failures + 1)); fi
}

run "$examples/results" "$work/out.csv" 2>/dev/null
check "exit status on the sample folder" 0 $?
cmp -s "$examples/expected.csv" "$work/out.csv"
check "sample output byte for byte" 0 $?

japanese="$work/結果フォルダ"
mkdir "$japanese"
for file in "$examples"/results/*; do cp "$file" "$japanese/"; done
first="$(ls "$japanese" | head -n 1)"
mv "$japanese/$first" "$japanese/rep_宝箱.html"
run "$japanese" "$work/名前.csv" 2>/dev/null
check "exit status with Japanese names" 0 $?
grep -q "rep_宝箱.html" <(iconv -f CP932 -t UTF-8 "$work/名前.csv")
check "a Japanese file name reaches the output as CP932" 0 $?

run "$work/missing" "$work/out2.csv" >/dev/null 2>&1
check "exit status for a missing folder" 2 $?

run "$examples/results" "$work/no/such/folder/out.csv" >/dev/null 2>&1
check "exit status for an output that cannot be created" 1 $?

# What a Windows user types: a folder with the separator that tab completion adds, a drive's
# folder written with forward slashes, "/?", NUL for an output that is not wanted, option
# values in capitals.
results_windows="$(windows_path "$examples/results")"
wine "$cli" "$results_windows\\" "$(windows_path "$work/slash.csv")" 2>/dev/null
check "exit status for a folder with a trailing separator" 0 $?
cmp -s "$examples/expected.csv" "$work/slash.csv"
check "a folder with a trailing separator gives the sample output" 0 $?
wine "$cli" "/?" 2>/dev/null | grep -q "^Usage: brelm-unlock-cli"
check "/? prints the help" 0 $?
summary="$(wine "$cli" --quiet --summary --report NUL "$results_windows" NUL 2>/dev/null)"
check "exit status with NUL for the output and the report" 0 $?
[[ "$summary" == *predicted* ]]
check "the summary is printed when the files go to NUL" 0 $?
run --separator TAB --quote DOUBLE --encoding UTF-8 "$examples/results" "$work/capitals.csv" 2>/dev/null
check "option values in capitals are taken" 0 $?
run --separator COMMA --quote SINGLE --encoding UTF-8-SIG "$examples/results" "$work/capitals2.csv" 2>/dev/null
printf "\xEF\xBB\xBF'rep_1024.html'," >"$work/capitals2.head"
cmp -s -n "$(stat -c %s "$work/capitals2.head")" "$work/capitals2.head" "$work/capitals2.csv"
check "option values in capitals shape the bytes as in lower case" 0 $?
message="$(run --jobs -1 "$examples/results" "$work/jobs.csv" 2>&1 >/dev/null)"
check "exit status for --jobs -1" 2 $?
[[ "$message" == *"Value -1 not in range"* ]]
check "--jobs -1 is named as a value out of range" 0 $?

# A folder without result files: the mark alone with utf-8-sig, and a line that says so.
mkdir "$work/empty"
message="$(run --encoding utf-8-sig "$work/empty" "$work/empty.csv" 2>&1 >/dev/null)"
check "exit status for a folder without result files" 0 $?
[[ "$message" == *"No result files (rep_*.htm*) were found in"* ]]
check "a folder without result files is said" 0 $?
cmp -s <(printf "\xEF\xBB\xBF") "$work/empty.csv"
check "utf-8-sig on a folder without result files writes the mark" 0 $?

# A colon anywhere but after a drive letter would write to a hidden stream.
message="$(run "$examples/results" "$work/結果_12:30.csv" 2>&1 >/dev/null)"
check "exit status for an output name with a colon" 2 $?
[[ "$message" == *"':'"* ]]
check "the message names the colon" 0 $?
[ ! -e "$work/結果_12" ]
check "nothing is written for an output name with a colon" 0 $?

# A backslash before the closing quote makes the C runtime join the folder and the output.
message="$(wine "$cli" "$results_windows\" q2.csv" 2>&1 >/dev/null)"
check "exit status for a folder and an output joined by a quote" 2 $?
[[ "$message" == *"joins two arguments"* ]]
check "the message says why the arguments were joined" 0 $?

message="$(wine "$cli" "$results_windows" 'Q:\o.csv' 2>&1 >/dev/null)"
check "exit status for an output on a drive that does not exist" 1 $?
[[ "$message" != *"File not found"* && "$message" != *"ファイルが見つかりません"* ]]
check "a missing drive is not called a missing file: $message" 0 $?

# Names that Windows itself cannot make, made here: a trailing dot, a trailing space beside the
# name without it. Each is read as the file it is.
odd="$work/odd"
mkdir "$odd"
cp "$examples/results/rep_1024.html" "$odd/rep_1.html"
cp "$examples/results/rep_1187.html" "$odd/rep_1.html "
cp "$examples/results/rep_2051.html" "$odd/rep_b.html."
run "$odd" "$work/odd.csv" 2>/dev/null
check "exit status for names ending in a space or a dot" 0 $?
for name in "rep_1.html" "rep_1.html " "rep_b.html."; do
  single="$work/single"
  rm -rf "$single" && mkdir "$single" && cp "$odd/$name" "$single/rep_1.html"
  run "$single" "$work/single.csv" 2>/dev/null
  expected_lines="$(sed "s/\"rep_1.html\"/\"$name\"/" "$work/single.csv")"
  [[ "$(cat "$work/odd.csv")" == *"$expected_lines"* ]]
  check "the events of \"$name\" are read from it" 0 $?
done

# Names that CP932 cannot hold keep their characters in UTF-8 output; CP932 output writes the
# characters it lacks as escapes of their UTF-8 bytes, so that the two names stay apart.
unicode="$work/unicode"
mkdir "$unicode"
cp "$examples/results/rep_1024.html" "$unicode/rep_😀.html"
cp "$examples/results/rep_1187.html" "$unicode/rep_ü.html"
run --encoding utf-8 "$unicode" "$work/unicode.csv" 2>"$work/unicode.err"
check "exit status for names beyond CP932" 0 $?
grep -q '"rep_😀.html"' "$work/unicode.csv" && grep -q '"rep_ü.html"' "$work/unicode.csv"
check "UTF-8 output carries names beyond CP932 whole" 0 $?
run "$unicode" "$work/unicode-cp932.csv" 2>/dev/null
grep -q '"rep_\\xF0\\x9F\\x98\\x80.html"' "$work/unicode-cp932.csv" && grep -q '"rep_\\xC3\\xBC.html"' "$work/unicode-cp932.csv"
check "CP932 output escapes the characters it lacks" 0 $?
# The progress and the errors name them as they are, whatever the output's encoding.
grep -q 'rep_😀.html を解析中' "$work/unicode.err" && grep -q 'rep_ü.html を解析中' "$work/unicode.err"
check "the progress names files beyond CP932 whole" 0 $?
run "$unicode" "$work/missing_😀/out.csv" 2>"$work/unicode.err"
check "exit status for an output that cannot be created" 1 $?
grep -q 'missing_😀\\out.csv を作成できません' "$work/unicode.err"
check "the error names a folder beyond CP932 whole" 0 $?

# A standard stream the caller closed: the output file never takes its place.
run "$examples/results" "$work/closed-err.csv" 2>&-
check "exit status with standard error closed" 0 $?
cmp -s "$examples/expected.csv" "$work/closed-err.csv"
check "standard error closed: the sample output byte for byte" 0 $?
run "$examples/results" "$work/closed-out.csv" >&- 2>/dev/null
check "exit status with standard output closed" 0 $?
cmp -s "$examples/expected.csv" "$work/closed-out.csv"
check "standard output closed: the sample output byte for byte" 0 $?

# Other spellings of one file: a name with the trailing dot Windows drops, a path through the
# device space ("\\.\C:\…", "//./C:/…"), which is a file like any other. A device's name with an
# extension is refused.
spell="$work/spell"
mkdir "$spell"
spell_windows="$(windows_path "$spell")"
wine "$cli" --report "$spell_windows\\same.csv." "$results_windows" "$spell_windows\\same.csv" >/dev/null 2>&1
check "exit status for a report that is the output but for a trailing dot" 2 $?
[ -z "$(ls -A "$spell")" ]
check "nothing is written for a report that is the output but for a trailing dot" 0 $?
cp -r "$examples/results" "$work/res"
res_windows="$(windows_path "$work/res")"
wine "$cli" "$res_windows" "\\\\.\\$res_windows\\rep_1024.html" >/dev/null 2>&1
check "exit status for a result file named through the device space" 2 $?
cmp -s "$examples/results/rep_1024.html" "$work/res/rep_1024.html"
check "a result file named through the device space stays as it was" 0 $?
for spelt in "\\\\.\\$spell_windows\\long.csv" "//./${spell_windows//\\//}/long.csv"; do
  head -c 100000 /dev/zero | tr '\0' x > "$spell/long.csv"
  wine "$cli" "$results_windows" "$spelt" 2>/dev/null
  check "exit status for an output named through the device space: $spelt" 0 $?
  cmp -s "$examples/expected.csv" "$spell/long.csv"
  check "an output named through the device space is replaced whole: $spelt" 0 $?
done
for name in COM1.csv aux.html; do
  message="$(wine "$cli" "$results_windows" "$spell_windows\\$name" 2>&1 >/dev/null)"
  check "exit status for the output $name" 2 $?
  [[ "$message" == *"$name"*"デバイス"* ]]
  check "the message says $name is a device's name: $message" 0 $?
done
[ "$(ls -A "$spell")" == "long.csv" ]
check "nothing else is written in the folder" 0 $?

# "-" is standard output, written where it stands.
printf 'old line\n' > "$work/log.txt"
wine "$cli" --quiet "$results_windows" - >> "$work/log.txt" 2>/dev/null
check "exit status for standard output" 0 $?
cmp -s <(printf 'old line\n'; cat "$examples/expected.csv") "$work/log.txt"
check "standard output after >> keeps the old lines and takes the output" 0 $?
wine "$cli" --quiet --report - "$results_windows" - >/dev/null 2>&1
check "exit status for both outputs on standard output" 2 $?

[ "$failures" -eq 0 ]
