# Encodes every WAV file of IN_DIR to OUT_DIR/<name>.ogg with RINTO_TOOL at QUALITY, for sets
# of sounds whose names only the generator knows (the system voices, a character's lines).
#   cmake -DRINTO_TOOL=... -DIN_DIR=... -DOUT_DIR=... -DQUALITY=... -P EncodeFolder.cmake
file(GLOB wavs ${IN_DIR}/*.wav)
if(NOT wavs)
  message(FATAL_ERROR "no WAV files in ${IN_DIR}")
endif()
file(MAKE_DIRECTORY ${OUT_DIR})
foreach(wav IN LISTS wavs)
  get_filename_component(name ${wav} NAME_WE)
  execute_process(
    COMMAND ${RINTO_TOOL} ogg encode ${wav} ${OUT_DIR}/${name}.ogg --quality ${QUALITY}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "encoding ${wav} failed")
  endif()
endforeach()
