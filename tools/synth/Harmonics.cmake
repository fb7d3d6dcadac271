# Harmonic (fanyin) samples: one per string and timbre, "<timbre>_fan_<o>_<n>.mp3" beside the plucks,
# appended to the sound bank's outputs. Included by CMakeLists.txt of this folder.
add_executable(gz_synth_harmonic harmonic_main.cpp Harmonic.cpp)
target_link_libraries(gz_synth_harmonic PRIVATE gzsynth)
foreach(i RANGE 0 20)
  math(EXPR octave "${i} / 5 + 1")
  math(EXPR slot "${i} % 5")
  list(GET GZ_DEGREES ${slot} degree)
  foreach(timbre zheng_forte zitherA)
    set(out ${GZ_SOUND_DIR}/${timbre}_fan_${octave}_${degree}.mp3)
    add_custom_command(OUTPUT ${out}
      COMMAND gz_synth_harmonic ${timbre} ${i} ${out}
      DEPENDS gz_synth_harmonic
      COMMENT "Synthesizing ${timbre}_fan_${octave}_${degree}.mp3"
      VERBATIM)
    list(APPEND GZ_SYNTH_OUTPUTS ${out})
  endforeach()
endforeach()
