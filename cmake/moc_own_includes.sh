#!/bin/sh
# Runs moc with only the project's own include folders. Given the folders of
# Qt and the C++ library, moc reads every header those include, about two
# seconds a header; it needs none of them to write a header's meta-object
# code, and it passes over an include it cannot find.
#
#   moc_own_includes.sh MOC SOURCE_DIR BINARY_DIR [moc arguments..]
moc="$1"
source_dir="$2"
binary_dir="$3"
shift 3
for argument do
  shift
  case "$argument" in
  -I"$source_dir"* | -I"$binary_dir"*) set -- "$@" "$argument" ;;
  -I*) ;;
  *) set -- "$@" "$argument" ;;
  esac
done
exec "$moc" "$@"
