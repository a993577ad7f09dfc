#!/bin/bash
# Plots one shard of a drawing archive per task of a Slurm array job; each task writes its own
# report. Every task must see the same archive and output folder (a shared file system).
#
#   sbatch --array=0-3 slurm_array.sbatch ARCHIVE OUT REPORTS [velora plot options...]
#
# Task I of an array of N plots `--shard I/N`: the drawings at positions I, I+N, I+2N... of the
# sorted list of the archive's drawings, into OUT, and writes REPORTS/shard-I.json. A task whose
# drawings did not all plot ends with status 1, so Slurm shows it as FAILED. To plot shard 2 again
# as part of the same four, keep the count: sbatch --array=2 --export=ALL,SHARD_COUNT=4 ...
# VELORA names the program when it is not on PATH.
#SBATCH --job-name=velora-plot
#SBATCH --cpus-per-task=2
#SBATCH --output=velora-plot-%A_%a.out
set -euo pipefail

archive=${1:?usage: sbatch --array=0-N-1 slurm_array.sbatch ARCHIVE OUT REPORTS [options]}
out=${2:?output folder}
reports=${3:?report folder}
shift 3
index=${SLURM_ARRAY_TASK_ID:?not a task of an array job: submit with sbatch --array=0-N-1}
count=${SHARD_COUNT:-${SLURM_ARRAY_TASK_COUNT:?}}

mkdir -p "$reports"
exec "${VELORA:-velora}" plot --recursive -j "${SLURM_CPUS_PER_TASK:-1}" \
  --shard "$index/$count" --out "$out" --report "$reports/shard-$index.json" "$@" "$archive"
