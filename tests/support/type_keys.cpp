// Types keys into an engine session over a deployed user folder and prints the first
// candidates, one a line: tovir_type_keys USER_DIR SHARED_DIR SCHEMA KEYS [--menu].
// With --menu it prints "page N" and then the candidates of the page shown.
// Used by the end-to-end tests and handy for looking at a deployment by hand.
#include <rime_api.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool menu = argc == 6 && std::strcmp(argv[5], "--menu") == 0;
  if (argc != 5 && !menu) {
    std::fprintf(stderr, "usage: %s USER_DIR SHARED_DIR SCHEMA KEYS [--menu]\n", argv[0]);
    return 2;
  }
  RimeApi* api = rime_get_api();
  RIME_STRUCT(RimeTraits, traits);
  traits.user_data_dir = argv[1];
  traits.shared_data_dir = argv[2];
  traits.app_name = "rime.tovir_type_keys";
  traits.min_log_level = 3;
  api->setup(&traits);
  api->initialize(&traits);
  RimeSessionId session = api->create_session();
  int rc = 1;
  if (session && api->select_schema(session, argv[3])) {
    api->simulate_key_sequence(session, argv[4]);
    RimeCandidateListIterator it = {};
    if (menu) {
      RIME_STRUCT(RimeContext, context);
      if (api->get_context(session, &context)) {
        std::printf("page %d\n", context.menu.page_no);
        for (int i = 0; i < context.menu.num_candidates; ++i) {
          std::puts(context.menu.candidates[i].text);
        }
        api->free_context(&context);
        rc = 0;
      }
    } else if (api->candidate_list_begin(session, &it)) {
      for (int i = 0; i < 10 && api->candidate_list_next(&it); ++i) std::puts(it.candidate.text);
      api->candidate_list_end(&it);
      rc = 0;
    }
  }
  if (session) api->destroy_session(session);
  api->finalize();
  return rc;
}
