#!/usr/bin/env bash
# How Open JTalk reads what the program speaks, through the helper: the
# pronunciation column of Open JTalk's own trace (-ot) must hold the expected
# Japanese readings, both for the text as the program hands it over and as
# speech-dispatcher's symbol rules pass it on ("13,000" becomes "13 ,000",
# "3.5" becomes "3 .5", half-width katakana become full-width).
source "$(dirname "$0")/openjtalk_test_lib.sh"

# Everything Open JTalk pronounced for TEXT, pieces joined, pauses and accent
# marks left out.
pronunciation() {
  local labels=$scratch/labels
  : >"$labels"
  SAIFUNA2_OPENJTALK_LABELS=$labels "$helper" 100 0 100 nitech-jp-atr503-m001 /bin/true "$1"
  awk -F, '/^\[Text analysis result\]/ { on = 1; next } on && NF == 0 { on = 0 }
           on && NF >= 10 && $2 != "記号" { gsub(/’/, "", $10); printf "%s", $10 }' "$labels"
}

# name # text # readings that must all be there (ERE, one per ;) # reading that must not be
cases=(
  "ledger row#2011年10月 5日 水曜　現金 入金 13,000 残高 25,400 #ニセンジューイチネン;ジューガツ;イツカ;スイヨ(ー|ウ);ゲンキン;ニューキン;イチマンサンゼン;ザンダカ;ニマンゴセンヨンヒャク#ゼロ"
  "ledger row from the server#2011年10月 5日 水曜 現金 入金 13 ,000 残高 25 ,400 #スイヨ(ー|ウ);ゲンキン;イチマンサンゼン;ニマンゴセンヨンヒャク#ゼロ"
  "numbers from the server#3 .5 マイナス 1 ,234 ,567円#サンテンゴ;ヒャクニジューサンマンヨンセンゴヒャクロクジューナナエン#ゼロ"
  "half-width katakana#ｳｴﾊｼ #ウエハシ#"
  "half-width katakana from the server#ウエハシ #ウエハシ#"
  "hiragana grid word#くりこしざんだか #クリコシザンダカ#"
  "caption with counts#2011年 4月20日 水曜 3件   現金 13件 2件#サンケン;ジューサンケン;ニケン#ゲン[^キ]"
)
for entry in "${cases[@]}"; do
  IFS='#' read -r name text required forbidden <<<"$entry"
  got=$(pronunciation "$text")
  IFS=';' read -r -a readings <<<"$required"
  for reading in "${readings[@]}"; do
    [[ $got =~ $reading ]] || fail "$name: no \"$reading\" in $got"
  done
  if [ -n "$forbidden" ] && [[ $got =~ $forbidden ]]; then
    fail "$name: \"$forbidden\" in $got"
  fi
done
finish
