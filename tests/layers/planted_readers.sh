#!/usr/bin/env bash
# Plants reads into a scratch tree and checks the reader check's verdict on
# each: a raw open, a whole reply and a child's whole output fail with the
# offending line; the bounded forms and the program's own resources pass.
set -uo pipefail
check="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

failures=0
total=0
# expect: pass | fail; the file's path; what the output must name; the body
verdict() {
  local expect="$1" file="$2" want="$3" body="$4"
  total=$((total + 1))
  rm -rf "$scratch/src"; mkdir -p "$scratch/src/$(dirname "$file")"
  printf '#include "x.h"\n\nvoid f() {\n%s\n}\n' "$body" >"$scratch/src/$file"
  local out status
  out="$(bash "$check" "$scratch/src" 2>&1)"; status=$?
  if [[ "$expect" == pass && $status -ne 0 ]] || [[ "$expect" == fail && $status -eq 0 ]]; then
    echo "FAIL ($expect expected): $file: $body -> $out"; failures=$((failures + 1)); return
  fi
  if [[ -n "$want" && "$out" != *"$want"* ]]; then
    echo "FAIL: output lacks '$want': $out"; failures=$((failures + 1))
  fi
}

verdict fail screenshot/shot_log.cpp 'screenshot/shot_log.cpp:4:' '  QFile file(path);'
verdict fail clipboard/листинг.cpp 'clipboard/листинг.cpp:4:' '  auto* f = new QFile(path, this);'
verdict fail quicktask/task_hub.cpp 'quicktask/task_hub.cpp:5:' '  co_await reply;
  const QJsonObject answer = objectOf(reply->readAll());'
verdict fail flow/voice_bridge.cpp 'flow/voice_bridge.cpp:4:' '  const QByteArray out = proc->readAllStandardOutput();'
verdict fail flow/flow_history.cpp 'flow/flow_history.cpp:4:' '  const int fd = ::open(name,
      O_RDONLY | O_CLOEXEC);'
verdict pass flow/flow_history.cpp '' '  const int fd = ::open(name,
      O_RDONLY | O_NONBLOCK | O_CLOEXEC);'
verdict pass app/app.cpp '' 'void App::open(const QStringList& paths) {}'
verdict pass platform/autostart_entry.cpp '' '  QFile file(QStringLiteral(":/desktop/nork.desktop"));
  return file.readAll();'
verdict pass quicktask/task_hub.cpp '' '  const auto received = ReplyBody::take(reply, cap);
  const std::optional<QByteArray> bytes = readBytes(taskAuthFile(), storeCap::small);'

echo "$((total - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
