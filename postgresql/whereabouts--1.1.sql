-- whereabouts: where a telephone number belongs.
\echo Use "CREATE EXTENSION whereabouts" to load this file. \quit

-- The answer for a number as people write it (cleaned up first), or NULL
-- when there is none. STABLE, not IMMUTABLE: the answer follows the data
-- set, which an update may change.
CREATE FUNCTION whereabouts(number text) RETURNS text
  AS 'MODULE_PATHNAME', 'whereabouts_answer'
  LANGUAGE C STRICT STABLE PARALLEL SAFE;

-- The answer in a language: 'zh' (Chinese, as whereabouts(number)) or 'en'
-- (English: "Guangdong, Shenzhen"; a name the data set has no English name
-- for stays in Chinese).
CREATE FUNCTION whereabouts(number text, lang text) RETURNS text
  AS 'MODULE_PATHNAME', 'whereabouts_answer_in'
  LANGUAGE C STRICT STABLE PARALLEL SAFE;

-- The parts of the answer as the whereabouts command's --json prints them:
-- both languages, the time zones and the kind of number.
CREATE FUNCTION whereabouts_details(number text) RETURNS jsonb
  AS 'MODULE_PATHNAME', 'whereabouts_details'
  LANGUAGE C STRICT STABLE PARALLEL SAFE;

COMMENT ON FUNCTION whereabouts(text) IS
  'Where a telephone number belongs: province and cities, or countries; NULL when unknown';
COMMENT ON FUNCTION whereabouts(text, text) IS
  'Where a telephone number belongs, in Chinese (zh) or English (en); NULL when unknown';
COMMENT ON FUNCTION whereabouts_details(text) IS
  'The kind, province, cities or countries, carrier and card type of a telephone number, in Chinese and English, and its time zones';

-- The data set that the server answers from: what `whereabouts --version`
-- prints (the version, the data set with a checksum of its tables, where
-- its data came from).
CREATE FUNCTION whereabouts_data_set() RETURNS text
  AS 'MODULE_PATHNAME', 'whereabouts_data_set'
  LANGUAGE C STRICT STABLE PARALLEL SAFE;

COMMENT ON FUNCTION whereabouts_data_set() IS
  'The data set that whereabouts() answers from, as whereabouts --version describes it';
