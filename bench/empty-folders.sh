# Sourced by the benchmark scripts: make_empty_folders DIR makes DIR/empty-10000 and
# DIR/empty-100000, folders of that many empty result files, once, for timing the listing.
make_empty_folders() {
  local count folder
  for count in 10000 100000; do
    folder="$1/empty-$count"
    if [ ! -f "$folder/complete" ]; then
      rm -rf "$folder"
      mkdir -p "$folder"
      (cd "$folder" && seq 1 "$count" | sed 's/.*/rep_&.html/' | xargs touch && touch complete)
    fi
  done
}
